// Writes Ogg Vorbis files with libvorbisenc from a signal computed sample by sample (short test music for the
// tests) or pulled a block at a time (the show's music for the content build, made as it is encoded, so
// that no copy of the whole music is held).
//
// One call writes one complete file; nothing is kept between calls. Failures (a bad setting, the encoder
// refusing, the file not writable) throw std::runtime_error naming the path. A stop asked for through the
// settings' token ends the writing between two buffers of 1024 frames with bytes::WorkStopped
// (stop_request.h), leaving no file behind: a file there before stays as it was.
#pragma once

#include <functional>
#include <stop_token>
#include <string>

struct OggSettings {
    int sampleRate = 44100;
    int channels = 2;
    // Variable-bitrate quality from -0.1 (smallest) to 1.0 (best).
    float quality = 0.1f;
    // The sample of `channel` at `seconds` from the start, in -1..1. Empty: a quiet 440 Hz sine on every
    // channel.
    std::function<float(double seconds, int channel)> signal;
    // When set, takes the place of signal: fills channels[c][0 .. frames) with the next frames of each
    // channel, asked in order from the start, up to 1024 frames at a time, the last call reaching `seconds`.
    std::function<void(float* const* channels, int frames)> blocks;
    // Asked between buffers; the default token never stops the writing.
    std::stop_token stop;
};

// Writes `seconds` of the signal to the Ogg Vorbis file at `path`, replacing any file there.
void writeOggVorbis(const std::string& path, double seconds, const OggSettings& settings = {});
