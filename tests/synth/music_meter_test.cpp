// The music's meter read on signals whose figures are known: loudness against the EBU's reference (a
// 1 kHz tone at the full scale of both channels reads 0 LUFS), correlation and side against mid for one
// signal on both sides, two unrelated ones and one against its inverse, and the air's floor for a steady
// tone above 8 kHz against the same tone in short bursts, as hats play it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "music_meter.h"
#include "voice_parts.h"

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double rate = 44100.0;

// seconds of stereo, each frame's two values from sample(seconds, left, right).
std::vector<float> stereo(double seconds, std::function<void(double, float&, float&)> const& sample) {
    std::vector<float> samples(2 * std::size_t(seconds * rate));
    for (std::size_t frame = 0; frame < samples.size() / 2; ++frame) {
        sample(double(frame) / rate, samples[2 * frame], samples[2 * frame + 1]);
    }
    return samples;
}

TEST(MusicMeter, ReadsTheShortTermLoudnessOfAToneAgainstTheReference) {
    for (const double amplitude : {1.0, 0.1, 0.05}) {
        const std::vector<float> tone = stereo(8.0, [&](double t, float& left, float& right) {
            left = right = float(amplitude * std::sin(2.0 * pi * 1000.0 * t));
        });
        const std::vector<synth::SpanFigures> figures = synth::measureSpans(tone, {{1.0, 7.0}, {2.0, 4.5}});
        EXPECT_NEAR(figures[0].shortTermPeakLufs, 20.0 * std::log10(amplitude), 0.1) << amplitude;
        EXPECT_NEAR(figures[0].shortTermLowLufs, figures[0].shortTermPeakLufs, 0.05) << amplitude;
        // No window of three seconds lies inside two and a half.
        EXPECT_EQ(figures[1].shortTermPeakLufs, -HUGE_VAL) << amplitude;
    }
}

struct WidthCase {
    std::string name;
    float rightOfCommon;  // the right side: this times the left's noise, plus apart times a noise of its own
    float apart;
    double correlation;
    double sideUnderMidDb;
};

class MusicMeterWidthTest : public ::testing::TestWithParam<WidthCase> {};

TEST_P(MusicMeterWidthTest, ReadsTheCorrelationAndTheSideAgainstTheMid) {
    const WidthCase c = GetParam();
    synth::Noise common(7), own(11);
    const std::vector<float> noise = stereo(4.0, [&](double, float& left, float& right) {
        left = 0.3f * common.next();
        right = c.rightOfCommon * left + c.apart * 0.3f * own.next();
    });
    const synth::SpanFigures figures = synth::measureSpans(noise, {{0.5, 3.5}}).front();
    EXPECT_NEAR(figures.correlation, c.correlation, 0.03);
    EXPECT_NEAR(figures.bodyCorrelation, c.correlation, 0.03);
    // Mono has no side and the inverse no mid: the one reads far under, the other far over.
    if (std::isinf(c.sideUnderMidDb)) {
        const double sign = c.sideUnderMidDb > 0.0 ? 1.0 : -1.0;
        EXPECT_GT(sign * figures.sideUnderMidDb, 100.0);
        EXPECT_GT(sign * figures.bodySideUnderMidDb, 100.0);
        EXPECT_GT(sign * figures.lowSideUnderMidDb, 100.0);
    } else {
        EXPECT_NEAR(figures.sideUnderMidDb, c.sideUnderMidDb, 0.3);
        EXPECT_NEAR(figures.bodySideUnderMidDb, c.sideUnderMidDb, 0.3);
        EXPECT_NEAR(figures.lowSideUnderMidDb, c.sideUnderMidDb, 1.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Noises, MusicMeterWidthTest,
                         ::testing::Values(WidthCase{"mono", 1.0f, 0.0f, 1.0, -HUGE_VAL},
                                           WidthCase{"unrelated", 0.0f, 1.0f, 0.0, 0.0},
                                           // half related: (1 + 0.5) squared against 0.5 squared plus 1
                                           WidthCase{"halfway", 0.5f, 0.866f, 0.5, -4.77},
                                           WidthCase{"inverted", -1.0f, 0.0f, -1.0, HUGE_VAL}),
                         [](const ::testing::TestParamInfo<WidthCase>& info) { return info.param.name; });

TEST(MusicMeter, AToneAbove8kHzIsAllAirAndAWashWhereBurstsLeaveAFloorFarUnder) {
    const double sixteenth = 60.0 / 128.0 / 4.0;
    const auto tone = [](double t) { return 0.2 * std::sin(2.0 * pi * 12000.0 * t); };
    const std::vector<float> steady =
        stereo(4.0, [&](double t, float& left, float& right) { left = right = float(tone(t)); });
    const std::vector<float> bursts = stereo(4.0, [&](double t, float& left, float& right) {
        const double since = std::fmod(t, sixteenth);
        left = right = float(tone(t) * std::exp(-since / 0.006));
    });
    const synth::SpanFigures wash = synth::measureSpans(steady, {{0.5, 3.5}}).front();
    const synth::SpanFigures hats = synth::measureSpans(bursts, {{0.5, 3.5}}).front();
    EXPECT_NEAR(wash.airDb, 0.0, 0.1);
    EXPECT_NEAR(wash.airFloorDb, 0.0, 0.5);
    EXPECT_NEAR(hats.airDb, 0.0, 0.1);
    EXPECT_LT(hats.airFloorDb, -50.0);
}

}  // namespace
