// The show's music as it ships, decoded from build/assets/house99.ogg: its loudness, true peak, DC offset
// and length, measured after the Vorbis encoding.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "mastering.h"

namespace {

TEST(ShowMusic, IsMasteredToTheShowsLoudnessWithoutClippingOrOffset) {
    const std::string path = std::string(QUILLFEN_BINARY_DIR) + "/assets/house99.ogg";
    OggVorbis_File file;
    ASSERT_EQ(ov_fopen(path.c_str(), &file), 0) << "build the show_assets target";
    ASSERT_EQ(ov_info(&file, -1)->channels, 2);
    std::vector<float> samples;
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        const long got = ov_read_float(&file, &pcm, 4096, &section);
        if (got <= 0) {
            break;
        }
        for (long i = 0; i < got; ++i) {
            samples.push_back(pcm[0][i]);
            samples.push_back(pcm[1][i]);
        }
    }
    ov_clear(&file);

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
