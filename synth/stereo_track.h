// A stretch of stereo sound as the synthesiser works on it: the two channels in separate buffers of equal
// length, one float a sample at 44.1 kHz, nominally within -1 to 1. Plain value; whoever holds it owns it.
// Interleaving (L, R, L, R, ...) happens only at the edge, where a caller takes the finished music.
#pragma once

#include <cstddef>
#include <vector>

namespace synth {

struct StereoTrack {
    std::vector<float> left;
    std::vector<float> right;

    StereoTrack() = default;
    explicit StereoTrack(std::size_t frames) : left(frames, 0.0f), right(frames, 0.0f) {}
    std::size_t frames() const { return left.size(); }
};

// L, R, L, R, ...
inline std::vector<float> interleaved(StereoTrack const& track) {
    std::vector<float> samples(2 * track.frames());
    for (std::size_t frame = 0; frame < track.frames(); ++frame) {
        samples[2 * frame] = track.left[frame];
        samples[2 * frame + 1] = track.right[frame];
    }
    return samples;
}

// The two channels of L, R, L, R, ...; an odd last sample is dropped.
inline StereoTrack deinterleaved(std::vector<float> const& samples) {
    StereoTrack track(samples.size() / 2);
    for (std::size_t frame = 0; frame < track.frames(); ++frame) {
        track.left[frame] = samples[2 * frame];
        track.right[frame] = samples[2 * frame + 1];
    }
    return track;
}

}  // namespace synth
