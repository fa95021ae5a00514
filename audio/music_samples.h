// The music as the edit mode's mixer plays it from memory (memory_mixer.h): decoded once, whole, in the
// audio device's own format (44.1 kHz, stereo, signed 16-bit, L R L R ...), so that playing it is a copy
// and a place in it is a count of frames. The show's 142 s of music take 25 MB so (float samples would take
// twice that).
//
// musicSamplesOf converts audio decoded by the Ogg reader (ogg_reader.h): audio at 44.1 kHz in stereo is
// rounded sample by sample to the nearest 16-bit step (clipped to the range), so the same file always gives
// the same frames; audio of another rate or channel count goes through SDL's converter (SDL_AudioStream) to
// the same format first, as long as the file's time (its last milliseconds, which SDL's resampler keeps
// back, silent). readMusicSamples does both from a file. Each call keeps nothing; the result is the
// caller's. Errors are the Ogg reader's; a conversion SDL refuses throws std::runtime_error "cannot convert
// the music: REASON".
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "ogg_reader.h"

struct MusicSamples {
    static constexpr int sampleRate = 44100;
    static constexpr int channels = 2;

    std::vector<std::int16_t> interleaved;

    std::int64_t frames() const { return std::int64_t(interleaved.size() / channels); }
};

MusicSamples musicSamplesOf(const DecodedAudio& decoded);
MusicSamples readMusicSamples(const std::string& path);

// The frame nearest `seconds` on the music's clock (NaN: frame 0; beyond a billion seconds either way, as
// far as that): the same rounding for a seek, a loop's ends and anything that must meet them on the same
// frame.
inline std::int64_t nearestFrame(double seconds) {
    constexpr double farthest = 1e9;
    return std::isnan(seconds)
               ? 0
               : std::llround(std::clamp(seconds, -farthest, farthest) * MusicSamples::sampleRate);
}

inline double secondsAtFrame(std::int64_t frame) {
    return double(frame) / MusicSamples::sampleRate;
}
