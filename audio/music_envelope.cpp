/*
 * Reduces decoded audio to one peak byte per bucket, then answers a time span with the largest
 * byte among its buckets. Lookups divide by the bucket length that the constructor settled on, so
 * times and stored peaks stay aligned.
 */
#include "music_envelope.h"

#include <algorithm>
#include <cmath>

MusicEnvelope::MusicEnvelope(const DecodedAudio& audio, double bucket) {
    if (audio.channels <= 0 || audio.sampleRate <= 0) {
        return;
    }
    const std::size_t framesPerBucket =
        std::max<std::size_t>(1, std::size_t(std::lround(bucket * audio.sampleRate)));
    // The length after rounding to whole frames: 0.01 s at 11025 Hz gives 110 frames, about
    // 0.009977 s.
    bucketSeconds = double(framesPerBucket) / audio.sampleRate;
    seconds = double(audio.frames()) / audio.sampleRate;
    const std::size_t channels = std::size_t(audio.channels);
    const std::size_t frames = audio.frames();
    peaks.reserve((frames + framesPerBucket - 1) / framesPerBucket);
    for (std::size_t first = 0; first < frames; first += framesPerBucket) {
        const std::size_t last = std::min(frames, first + framesPerBucket);
        float peak = 0.0f;
        for (std::size_t i = first * channels; i < last * channels; ++i) {
            peak = std::max(peak, std::abs(audio.interleaved[i]));
        }
        // Samples can exceed full scale; without the cap, a peak of 1.2 would give 306 and wrap to
        // 50 in a byte.
        peaks.push_back(std::uint8_t(std::lround(std::min(peak, 1.0f) * 255.0f)));
    }
}

float MusicEnvelope::peakBetween(double fromSeconds, double toSeconds) const {
    // Written as negations so that a NaN start also returns 0.
    if (peaks.empty() || !(fromSeconds < seconds) || !(toSeconds > 0.0 || fromSeconds >= 0.0)) {
        return 0.0f;
    }
    const auto bucketAt = [&](double at) {
        return std::size_t(std::clamp(std::floor(at / bucketSeconds), 0.0, double(peaks.size() - 1)));
    };
    // With buckets of 0.5 s, the span 0.5 to 1.0 reads bucket 1 alone.
    const std::size_t first = bucketAt(fromSeconds);
    // The bucket holding the span's end is touched only when the span reaches into it.
    const std::size_t last =
        toSeconds > fromSeconds ? std::max(first, bucketAt(std::nextafter(toSeconds, fromSeconds))) : first;
    std::uint8_t peak = 0;
    for (std::size_t i = first; i <= last; ++i) {
        peak = std::max(peak, peaks[i]);
    }
    return float(peak) / 255.0f;
}
