#include "show_music.h"

#include <algorithm>
#include <memory>

#include "ogg_writer.h"
#include "render_music.h"

synth::Loudness writeShowMusic(const NoteList& notes, double seconds, const std::string& path) {
    return writeShowMusic(notes, seconds, path, std::stop_token());
}

synth::Loudness writeShowMusic(const NoteList& notes, double seconds, const std::string& path,
                               std::stop_token const& stop) {
    // The music is made again for each pass of the mastering and once more as it is encoded: four to five
    // renders in the time of one, so that no pass holds more than a few blocks of it.
    const MixSettings settings;
    const synth::MixReader mix = [&] {
        return std::make_unique<synth::MusicRender>(notes, seconds, settings, stop);
    };
    const std::size_t frames = synth::musicFrames(seconds);
    const synth::Mastering mastering =
        synth::planMastering(mix, frames, showMusicLufs, showMusicCeilingDb, stop);
    synth::MasteredMusic music(mix(), frames, mastering);
    synth::StereoTrack block;
    OggSettings ogg;
    ogg.quality = 0.6f;
    ogg.stop = stop;
    ogg.blocks = [&](float* const* channels, int count) {
        block = synth::StereoTrack(std::size_t(count));
        music.read(block);
        std::copy(block.left.begin(), block.left.end(), channels[0]);
        std::copy(block.right.begin(), block.right.end(), channels[1]);
    };
    writeOggVorbis(path, seconds, ogg);
    return mastering.loudness;
}
