// A stretch of stereo sound as the synthesiser works on it: the two channels in separate buffers of equal
// length, one float a sample at 44.1 kHz, nominally within -1 to 1. Plain value; whoever holds it owns it.
// Interleaving (L, R, L, R, ...) happens only at the edge, where a caller takes the finished music.
// A StereoSource gives music front to back a block at a time, so that a stage holds only its own state and
// a few blocks, whatever the music's length.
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

// Music read in order from its start: each read fills the whole block with the next block.frames() frames.
// The caller knows the music's length and reads no further.
class StereoSource {
  public:
    virtual ~StereoSource() = default;
    virtual void read(StereoTrack& block) = 0;
};

// The frames a stage reads from the one before it at a time: about 0.2 s, so that the stages' buffers stay
// small and a stop is looked at often.
inline constexpr std::size_t blockFrames = 8192;

// A track already whole, read out from its start.
class TrackSource : public StereoSource {
  public:
    explicit TrackSource(StereoTrack const& track) : track_(track) {}
    void read(StereoTrack& block) override {
        for (std::size_t frame = 0; frame < block.frames(); ++frame) {
            block.left[frame] = track_.left[position_ + frame];
            block.right[frame] = track_.right[position_ + frame];
        }
        position_ += block.frames();
    }

  private:
    StereoTrack const& track_;
    std::size_t position_ = 0;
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
