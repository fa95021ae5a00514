// Music whose every frame says which music and which frame it is, for the tests that follow the edit mode's
// music to the frame: what a cursor wrote, or what SDL's disk driver recorded, read back as (music, frame).
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

#include "music_samples.h"

namespace testaudio {

// Music `tag` (1 or more), `frames` long: the left sample of each frame holds its frame's low 15 bits, the
// right one the tag times 1000 plus the rest, so that every frame names itself and silence names none.
inline std::shared_ptr<const MusicSamples> numberedMusic(int tag, std::int64_t frames) {
    auto music = std::make_shared<MusicSamples>();
    for (std::int64_t frame = 0; frame < frames; ++frame) {
        music->interleaved.push_back(std::int16_t(frame & 0x7fff));
        music->interleaved.push_back(std::int16_t(tag * 1000 + (frame >> 15)));
    }
    return music;
}

// What one frame was: which music (0: silence) and which of its frames.
struct Heard {
    int tag = 0;
    std::int64_t frame = 0;
    bool operator==(const Heard&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Heard& heard) {
    return heard.tag == 0 ? out << "silence" : out << "music " << heard.tag << " frame " << heard.frame;
}

// Interleaved stereo frames read back.
inline std::vector<Heard> heardIn(const std::int16_t* samples, std::size_t frames) {
    std::vector<Heard> heard;
    for (std::size_t at = 0; at < 2 * frames; at += 2) {
        const int right = samples[at + 1];
        if (samples[at] == 0 && right == 0) {
            heard.push_back({});
        } else {
            heard.push_back({right / 1000, (std::int64_t(right % 1000) << 15) | samples[at]});
        }
    }
    return heard;
}

// Frames `from` to `to` of music `tag`.
inline std::vector<Heard> run(int tag, std::int64_t from, std::int64_t to) {
    std::vector<Heard> frames;
    for (std::int64_t frame = from; frame < to; ++frame) {
        frames.push_back({tag, frame});
    }
    return frames;
}

}  // namespace testaudio
