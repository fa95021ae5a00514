// The music's outline: each bucket keeps its loudest sample of any channel, a span reads the loudest bucket
// it touches, and outside the music everything is silence.
#include <gtest/gtest.h>

#include "music_envelope.h"

namespace {

TEST(MusicEnvelope, KeepsTheLoudestSampleOfEachBucketAndSpan) {
    DecodedAudio audio;
    audio.channels = 2;
    audio.sampleRate = 1000;
    audio.interleaved.assign(2 * 1000, 0.0f);  // one second of silence...
    audio.interleaved[2 * 250 + 1] = -0.5f;    // ...a click on the right at 0.25 s
    audio.interleaved[2 * 999] = 1.5f;         // and a clipped sample at the very end
    const MusicEnvelope envelope(audio, 0.01);
    EXPECT_DOUBLE_EQ(envelope.getSeconds(), 1.0);
    struct Case {
        double from, to;
        float peak;
    };
    const Case cases[] = {
        {0.0, 0.25, 0.0f},  // up to the click's bucket, not into it
        {0.25, 0.26, 128.0f / 255.0f},
        {0.2, 0.3, 128.0f / 255.0f},
        {0.255, 0.255, 128.0f / 255.0f},  // an empty span reads its one bucket
        {0.3, 0.99, 0.0f},
        {0.5, 2.0, 1.0f},  // the clipped sample, kept at full scale
        {-1.0, -0.5, 0.0f},
        {1.0, 2.0, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(envelope.peakBetween(c.from, c.to), c.peak) << c.from << " to " << c.to;
    }
    EXPECT_FLOAT_EQ(MusicEnvelope().peakBetween(0.0, 1.0), 0.0f);
}

}  // namespace
