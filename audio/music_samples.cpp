#include "music_samples.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

std::int16_t sixteenBits(float sample) {
    const long step = std::lrint(double(sample) * 32768.0);
    return std::int16_t(std::clamp(step, -32768L, 32767L));
}

struct StreamFree {
    void operator()(SDL_AudioStream* stream) const { SDL_FreeAudioStream(stream); }
};

[[noreturn]] void conversionFailed() {
    throw std::runtime_error(std::string("cannot convert the music: ") + SDL_GetError());
}

// Another rate or channel count, through SDL's converter: the edit mode plays a show's own music made
// elsewhere as the play mode would, where SDL_mixer resamples it. Fed and drained in pieces, as SDL counts
// bytes in an int.
MusicSamples converted(const DecodedAudio& decoded) {
    std::unique_ptr<SDL_AudioStream, StreamFree> stream(
        SDL_NewAudioStream(AUDIO_F32SYS, Uint8(decoded.channels), decoded.sampleRate, AUDIO_S16SYS,
                           MusicSamples::channels, MusicSamples::sampleRate));
    if (!stream) {
        conversionFailed();
    }
    MusicSamples samples;
    // SDL hands over what it has converted in parts: asked again until it has nothing more.
    const auto drain = [&] {
        for (int available = SDL_AudioStreamAvailable(stream.get()); available > 0;
             available = SDL_AudioStreamAvailable(stream.get())) {
            const std::size_t had = samples.interleaved.size();
            samples.interleaved.resize(had + std::size_t(available) / sizeof(std::int16_t));
            const int got = SDL_AudioStreamGet(stream.get(), samples.interleaved.data() + had, available);
            if (got < 0) {
                conversionFailed();
            }
            samples.interleaved.resize(had + std::size_t(got) / sizeof(std::int16_t));
            if (got == 0) {
                break;
            }
        }
    };
    // Whole frames: SDL takes no part of one.
    const std::size_t piece = (std::size_t(1) << 16) * std::size_t(decoded.channels);
    const std::vector<float>& in = decoded.interleaved;
    for (std::size_t first = 0; first < in.size(); first += piece) {
        const std::size_t count = std::min(piece, in.size() - first);
        if (SDL_AudioStreamPut(stream.get(), in.data() + first, int(count * sizeof(float))) != 0) {
            conversionFailed();
        }
        drain();
    }
    if (SDL_AudioStreamFlush(stream.get()) != 0) {
        conversionFailed();
    }
    drain();
    // SDL's resampler keeps its last few milliseconds back even when flushed; silence in their place keeps
    // the music as long as the file, so that its clock ends where the file's does.
    const auto frames = std::size_t(
        std::llround(double(decoded.frames()) * MusicSamples::sampleRate / double(decoded.sampleRate)));
    samples.interleaved.resize(frames * MusicSamples::channels, 0);
    return samples;
}

}  // namespace

MusicSamples musicSamplesOf(const DecodedAudio& decoded) {
    if (decoded.sampleRate != MusicSamples::sampleRate || decoded.channels != MusicSamples::channels) {
        return converted(decoded);
    }
    MusicSamples samples;
    samples.interleaved.resize(decoded.interleaved.size() / MusicSamples::channels * MusicSamples::channels);
    std::transform(decoded.interleaved.begin(),
                   decoded.interleaved.begin() + std::ptrdiff_t(samples.interleaved.size()),
                   samples.interleaved.begin(), sixteenBits);
    return samples;
}

MusicSamples readMusicSamples(const std::string& path) {
    return musicSamplesOf(readOggVorbis(path));
}
