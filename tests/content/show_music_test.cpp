// The show's music as it ships, decoded from build/assets/house99.ogg: its loudness, true peak, DC offset
// and length, measured after the Vorbis encoding.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "mastering.h"
#include "ogg_reader.h"

namespace {

TEST(ShowMusic, IsMasteredToTheShowsLoudnessWithoutClippingOrOffset) {
    const std::string path = std::string(QUILLFEN_BINARY_DIR) + "/assets/house99.ogg";
    const DecodedAudio audio = readOggVorbis(path);
    ASSERT_EQ(audio.channels, 2);
    const std::vector<float>& samples = audio.interleaved;

    const double seconds = double(samples.size() / 2) / 44100.0;
    std::printf("house99.ogg: %.2f s\n", seconds);
    EXPECT_GT(seconds, 120.0);
    const synth::Loudness loudness = synth::measureLoudness(samples);
    std::printf("house99.ogg: %.2f LUFS, true peak %.2f dBTP, sample peak %.2f dBFS\n",
                loudness.integratedLufs, loudness.truePeakDb, loudness.samplePeakDb);
    EXPECT_NEAR(loudness.integratedLufs, -14.0, 1.0);
    EXPECT_LE(loudness.truePeakDb, -1.0);
    double sum[2] = {0.0, 0.0};
    float peak = 0.0f;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        sum[i % 2] += samples[i];
        peak = std::max(peak, std::fabs(samples[i]));
    }
    EXPECT_LT(peak, 1.0f);
    for (double channel : sum) {
        EXPECT_LT(std::fabs(channel / double(samples.size() / 2)), 1e-3) << "DC offset";
    }
}

}  // namespace
