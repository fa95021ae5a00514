#include "show_music.h"

#include <cmath>
#include <vector>

#include "ogg_writer.h"
#include "render_music.h"

synth::Loudness writeShowMusic(const NoteList& notes, double seconds, const std::string& path) {
    return writeShowMusic(notes, seconds, path, std::stop_token());
}

synth::Loudness writeShowMusic(const NoteList& notes, double seconds, const std::string& path,
                               std::stop_token const& stop) {
    const std::vector<float> music =
        masterTo(renderMusic(notes, seconds, {}, stop), showMusicLufs, showMusicCeilingDb, stop);
    const synth::Loudness measured = synth::measureLoudness(music, stop);
    OggSettings ogg;
    ogg.quality = 0.6f;
    ogg.stop = stop;
    ogg.signal = [&music](double at, int channel) {
        const auto frame = static_cast<std::size_t>(std::llround(at * 44100.0));
        return frame * 2 + 1 < music.size() ? music[frame * 2 + std::size_t(channel)] : 0.0f;
    };
    writeOggVorbis(path, seconds, ogg);
    return measured;
}
