// The loudness outline of a piece of music, for drawing its waveform under a timeline: the largest absolute
// sample of every channel in each bucket of `bucketSeconds`, kept as a byte (0 silence, 255 full scale), so
// the whole show at a few milliseconds a bucket is tens of kilobytes whatever its length.
//
// Made once from decoded audio (ogg_reader.h) and then only read; it keeps nothing of the samples.
#pragma once

#include <cstdint>
#include <vector>

#include "ogg_reader.h"

class MusicEnvelope {
  public:
    // No music: every peak is 0.
    MusicEnvelope() = default;
    // The outline of `audio` in buckets of bucketSeconds (clamped to at least one sample).
    MusicEnvelope(const DecodedAudio& audio, double bucketSeconds);

    // The largest peak, 0 to 1, of the buckets that the span [fromSeconds, toSeconds) touches; the one
    // bucket at fromSeconds for an empty or reversed span; 0 outside the music.
    float peakBetween(double fromSeconds, double toSeconds) const;
    double getSeconds() const { return seconds; }
    bool empty() const { return peaks.empty(); }

  private:
    double bucketSeconds = 1.0;
    double seconds = 0.0;
    std::vector<std::uint8_t> peaks;
};
