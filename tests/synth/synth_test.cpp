// The synthesiser's parts where they fail audibly: oscillators that alias, a filter that blows up at full
// resonance, a limiter that lets peaks through, a kick off its beat, a bass that the kick does not duck,
// renders that differ from run to run, and mastering that misses its loudness.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "effects.h"
#include "instrument_table.h"
#include "mastering.h"
#include "render_music.h"
#include "voice_parts.h"

namespace {

constexpr double pi = 3.14159265358979323846;

const std::size_t kick = synth::instrumentNamed("kick"), clap = synth::instrumentNamed("clap"),
                  closedHat = synth::instrumentNamed("closedhat"),
                  openHat = synth::instrumentNamed("openhat"), shaker = synth::instrumentNamed("shaker"),
                  bass = synth::instrumentNamed("bass"), chords = synth::instrumentNamed("chords"),
                  pad = synth::instrumentNamed("pad"), lead = synth::instrumentNamed("lead");

// The magnitude at hz of a Hann-windowed DFT over the samples, one second long so whole hertz fall on bins.
double magnitudeAt(std::vector<float> const& samples, double hz) {
    double real = 0.0, imaginary = 0.0;
    const auto count = double(samples.size());
    for (std::size_t index = 0; index < samples.size(); ++index) {
        const double window = 0.5 - 0.5 * std::cos(2.0 * pi * double(index) / (count - 1.0));
        const double angle = 2.0 * pi * hz * double(index) / synth::sampleRate;
        real += window * samples[index] * std::cos(angle);
        imaginary += window * samples[index] * std::sin(angle);
    }
    return std::hypot(real, imaginary);
}

double decibels(double ratio) {
    return 20.0 * std::log10(ratio);
}

struct AliasCase {
    synth::Waveform waveform;
    double hz;
    double rejectionDb;  // how far under the fundamental every fold-back below 16 kHz must stay
};

class OscillatorAliasTest : public ::testing::TestWithParam<AliasCase> {};

TEST_P(OscillatorAliasTest, FoldBackStaysFarUnderTheFundamental) {
    const AliasCase c = GetParam();
    synth::Oscillator oscillator(c.waveform, c.hz);
    std::vector<float> samples(std::size_t(synth::sampleRate));
    for (float& sample : samples) {
        sample = oscillator.next();
    }
    const double fundamental = magnitudeAt(samples, c.hz);
    int checked = 0;
    // Harmonics up to four times the sample rate, folded back into the band; those landing on a harmonic
    // of their own are no fold-back one could hear apart.
    for (int harmonic = 2; harmonic * c.hz < 4.0 * synth::sampleRate; ++harmonic) {
        const double hz = harmonic * c.hz;
        if (hz < synth::sampleRate / 2) {
            continue;
        }
        double folded = std::fmod(hz, synth::sampleRate);
        folded = folded > synth::sampleRate / 2 ? synth::sampleRate - folded : folded;
        const double fromHarmonic = std::fmod(folded, c.hz);
        if (folded > 16000.0 || fromHarmonic < 20.0 || fromHarmonic > c.hz - 20.0) {
            continue;
        }
        ++checked;
        EXPECT_LT(decibels(magnitudeAt(samples, folded) / fundamental), -c.rejectionDb)
            << "harmonic " << harmonic << " folds back to " << folded << " Hz";
    }
    EXPECT_GE(checked, 3);
}

// High notes are summed from their harmonics and keep nothing else; just under the crossover polyBLEP
// leaves fold-back some 45 dB down, where a naive saw leaves it about 30 dB down.
INSTANTIATE_TEST_SUITE_P(HighNotesAndTheCrossover, OscillatorAliasTest,
                         ::testing::Values(AliasCase{synth::Waveform::saw, 5000.0, 60.0},
                                           AliasCase{synth::Waveform::saw, 10000.0, 60.0},
                                           AliasCase{synth::Waveform::square, 7000.0, 60.0},
                                           AliasCase{synth::Waveform::triangle, 9000.0, 60.0},
                                           AliasCase{synth::Waveform::saw, 800.0, 40.0},
                                           AliasCase{synth::Waveform::square, 620.0, 40.0}));

struct FilterCase {
    synth::FilterMode mode;
    double cutoffHz;  // 0: the cutoff jumps about the whole upper range every 64 samples
};

class FilterStabilityTest : public ::testing::TestWithParam<FilterCase> {};

// Three seconds of noise at full resonance, then one of silence: the output stays within the resonance's
// gain and dies away, where an unstable form grows without bound near Nyquist.
TEST_P(FilterStabilityTest, StaysBoundedAndFallsSilentAtFullResonance) {
    const FilterCase c = GetParam();
    synth::Filter filter(c.mode, c.cutoffHz == 0.0 ? 1000.0 : c.cutoffHz, 1.0);
    synth::Noise noise(7), jumps(11);
    float largest = 0.0f, lastTenth = 0.0f;
    const int frames = int(4 * synth::sampleRate);
    for (int frame = 0; frame < frames; ++frame) {
        if (c.cutoffHz == 0.0 && frame % 64 == 0) {
            filter.setCutoff(12000.0 + 10000.0 * jumps.next());
        }
        const float input = frame < 3 * synth::sampleRate ? noise.next() : 0.0f;
        const float output = filter.next(input);
        ASSERT_TRUE(std::isfinite(output)) << "at frame " << frame;
        largest = std::max(largest, std::abs(output));
        if (frame >= frames - int(synth::sampleRate / 10)) {
            lastTenth = std::max(lastTenth, std::abs(output));
        }
    }
    EXPECT_LT(largest, 100.0f);
    EXPECT_LT(lastTenth, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(NearNyquist, FilterStabilityTest,
                         ::testing::Values(FilterCase{synth::FilterMode::lowPass, 21000.0},
                                           FilterCase{synth::FilterMode::bandPass, 21000.0},
                                           FilterCase{synth::FilterMode::highPass, 21000.0},
                                           FilterCase{synth::FilterMode::lowPass, 22050.0},
                                           FilterCase{synth::FilterMode::lowPass, 0.0},
                                           FilterCase{synth::FilterMode::highPass, 0.0}));

// A loud stretch with true peaks between samples: a sine at a quarter of the sample rate, sampled 45 degrees
// off its crests, with a noise burst on top, and a quiet sine after it.
synth::StereoTrack loudTrack(float level) {
    synth::StereoTrack track(std::size_t(synth::sampleRate));
    synth::Noise noise(3);
    for (std::size_t frame = 0; frame < track.frames(); ++frame) {
        const double t = double(frame);
        const double quarter = std::sin(pi / 2.0 * t + pi / 4.0);
        const double burst = (frame > 10000 && frame < 14000) ? noise.next() : 0.0;
        const double quiet = 0.1 * std::sin(2.0 * pi * 220.0 * t / synth::sampleRate);
        const double value = frame < 30000 ? level * (0.8 * quarter + 0.5 * burst) : quiet;
        track.left[frame] = float(value);
        track.right[frame] = float(-value);
    }
    return track;
}

class LimiterTest : public ::testing::TestWithParam<double> {};

TEST_P(LimiterTest, NoSampleAndNoOversampledPeakAboveTheCeiling) {
    const double ceilingDb = GetParam();
    synth::StereoTrack track = loudTrack(4.0f);
    synth::LimiterSettings settings;
    settings.ceilingDb = ceilingDb;
    synth::limit(track, settings);
    const synth::Loudness measured = synth::measureLoudness(synth::interleaved(track));
    std::printf("ceiling %.1f dB: sample peak %.3f dBFS, true peak %.3f dBTP\n", ceilingDb,
                measured.samplePeakDb, measured.truePeakDb);
    EXPECT_LE(measured.samplePeakDb, ceilingDb);
    EXPECT_LE(measured.truePeakDb, ceilingDb);
    // Limited, not silenced: the loud part still reaches close to the ceiling, and the quiet part after the
    // release is left alone.
    EXPECT_GT(measured.truePeakDb, ceilingDb - 0.5);
    const synth::StereoTrack original = loudTrack(4.0f);
    for (std::size_t frame = 40000; frame < track.frames(); frame += 997) {
        EXPECT_NEAR(track.left[frame], original.left[frame], 1e-6f) << "at frame " << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(Ceilings, LimiterTest, ::testing::Values(-1.0, -0.1, -6.0));

double secondsOfBeat(double beat) {
    return beat * synth::secondsPerBeat;
}

synth::StereoTrack click(double seconds) {
    synth::StereoTrack track(std::size_t(seconds * synth::sampleRate));
    track.left[100] = track.right[100] = 1.0f;
    return track;
}

// The loudest sample of one side between two times after the click, and when it comes.
std::pair<float, double> loudestAfterClick(std::vector<float> const& side, double from, double to) {
    std::pair<float, double> loudest{0.0f, 0.0};
    const auto first = std::size_t(from * synth::sampleRate) + 100,
               last = std::size_t(to * synth::sampleRate) + 100;
    for (std::size_t frame = first; frame < last; ++frame) {
        if (std::abs(side[frame]) > loudest.first) {
            loudest = {std::abs(side[frame]), double(frame - 100) / synth::sampleRate};
        }
    }
    return loudest;
}

TEST(DelayTest, EchoesADottedEighthApartFromSideToSide) {
    const synth::StereoTrack wet = synth::echo(click(3.0), synth::DelaySettings{});
    const double step = secondsOfBeat(0.75);
    for (int repeat = 1; repeat <= 4; ++repeat) {
        std::vector<float> const& sounding = repeat % 2 == 1 ? wet.left : wet.right;
        std::vector<float> const& quiet = repeat % 2 == 1 ? wet.right : wet.left;
        const auto [level, at] = loudestAfterClick(sounding, (repeat - 0.5) * step, (repeat + 0.5) * step);
        // A quarter of a millisecond: the line is whole samples long, and its damping smears each repeat.
        EXPECT_NEAR(at, repeat * step, 0.00025) << "echo " << repeat;
        EXPECT_GT(level, 0.005f) << "echo " << repeat;
        EXPECT_LT(loudestAfterClick(quiet, (repeat - 0.5) * step, (repeat + 0.5) * step).first, 0.1f * level)
            << "echo " << repeat;
    }
}

class ReverbTest : public ::testing::TestWithParam<double> {};

// The network rings on for a good part of its decay time and then dies away, where a feedback matrix that
// is not lossless grows or stops at once.
TEST_P(ReverbTest, RingsAndDiesAwayWithinItsDecayTime) {
    synth::ReverbSettings settings;
    settings.decaySeconds = GetParam();
    const synth::StereoTrack wet = synth::reverberate(click(2.0 * settings.decaySeconds), settings);
    const auto energyDb = [&](double from) {
        double sum = 0.0;
        const auto first = std::size_t(from * synth::sampleRate),
                   last = std::size_t((from + 0.1) * synth::sampleRate);
        for (std::size_t frame = first; frame < last; ++frame) {
            sum += double(wet.left[frame]) * wet.left[frame] + double(wet.right[frame]) * wet.right[frame];
        }
        return 10.0 * std::log10(sum);
    };
    const double early = energyDb(0.05);
    EXPECT_GT(energyDb(0.25 * settings.decaySeconds) - early, -40.0);
    EXPECT_LT(energyDb(1.5 * settings.decaySeconds) - early, -60.0);
}

INSTANTIATE_TEST_SUITE_P(DecayTimes, ReverbTest, ::testing::Values(0.8, 2.4, 6.0));

class KickOnsetTest : public ::testing::TestWithParam<double> {};

TEST_P(KickOnsetTest, SoundsWithinAMillisecondOfItsBeat) {
    const double beat = GetParam();
    const std::vector<float> music = renderMusic({NoteEvent{kick, beat}}, secondsOfBeat(beat) + 0.5);
    std::size_t onset = 0;
    while (onset < music.size() && std::abs(music[onset]) < 0.01f) {
        ++onset;
    }
    ASSERT_LT(onset, music.size());
    const double onsetSeconds = double(onset / 2) / synth::sampleRate;
    EXPECT_NEAR(onsetSeconds, secondsOfBeat(beat), 0.001);
}

INSTANTIATE_TEST_SUITE_P(Beats, KickOnsetTest, ::testing::Values(0.0, 1.0, 2.5, 7.25, 33.0));

double rms(std::vector<float> const& music, double fromSeconds, double toSeconds) {
    const auto first = std::size_t(fromSeconds * synth::sampleRate),
               last = std::size_t(toSeconds * synth::sampleRate);
    double sum = 0.0;
    for (std::size_t frame = first; frame < last; ++frame) {
        sum += double(music[2 * frame]) * music[2 * frame];
    }
    return std::sqrt(sum / double(last - first));
}

TEST(SidechainTest, TheKickDucksTheBassAroundEachOfItsBeats) {
    NoteList bassOnly{NoteEvent{bass, 0.0, 8.0, 36, 1.0f}};
    NoteList withKicks = bassOnly;
    for (int beat = 0; beat < 8; ++beat) {
        withKicks.push_back(NoteEvent{kick, double(beat)});
    }
    // The kick itself is muted: what is left of it in the mix is its timing, driving the ducking.
    MixSettings settings;
    settings.channels[kick].level = 0.0f;
    const double seconds = secondsOfBeat(8.0);
    const std::vector<float> plain = renderMusic(bassOnly, seconds, settings);
    const std::vector<float> ducked = renderMusic(withKicks, seconds, settings);
    for (int beat = 0; beat < 8; ++beat) {
        const double onset = secondsOfBeat(beat);
        EXPECT_LT(rms(ducked, onset, onset + 0.02), 0.35 * rms(plain, onset, onset + 0.02))
            << "beat " << beat;
        EXPECT_GT(rms(ducked, onset + 0.3, onset + 0.45), 0.95 * rms(plain, onset + 0.3, onset + 0.45))
            << "beat " << beat;
    }
}

// The noisy sounds are as wide as their spread says: their two sides correlate as cos(spread * pi / 2),
// from one noise on both (0) to two unrelated noises (1), whichever of them plays.
struct SpreadCase {
    synth::Sound sound;
    double spread;
};

class NoiseSpreadTest : public ::testing::TestWithParam<SpreadCase> {};

TEST_P(NoiseSpreadTest, TheSidesCorrelateAsTheSpreadSays) {
    const SpreadCase c = GetParam();
    synth::Sound sound = c.sound;
    std::visit(
        [&](auto& settings) {
            if constexpr (requires { settings.spread; }) {
                settings.spread = c.spread;
            }
        },
        sound);
    synth::StereoTrack track(std::size_t(secondsOfBeat(16.0) * synth::sampleRate));
    for (int step = 0; step < 64; ++step) {
        synth::playNote(sound, NoteEvent{closedHat, step * 0.25}, track);
    }
    double left = 0.0, right = 0.0, cross = 0.0;
    for (std::size_t frame = 0; frame < track.frames(); ++frame) {
        left += double(track.left[frame]) * track.left[frame];
        right += double(track.right[frame]) * track.right[frame];
        cross += double(track.left[frame]) * track.right[frame];
    }
    EXPECT_NEAR(cross / std::sqrt(left * right), std::cos(c.spread * pi / 2.0), 0.05);
    EXPECT_NEAR(decibels(std::sqrt(left / right)), 0.0, 0.5) << "one side louder";
}

INSTANTIATE_TEST_SUITE_P(ClapHatAndShaker, NoiseSpreadTest,
                         ::testing::Values(SpreadCase{synth::ClapSettings{}, 0.0},
                                           SpreadCase{synth::ClapSettings{}, 0.5},
                                           SpreadCase{synth::HatSettings{0.06, 0.0, 6000.0, 11000.0}, 0.0},
                                           SpreadCase{synth::HatSettings{0.06, 0.0, 6000.0, 11000.0}, 0.5},
                                           SpreadCase{synth::HatSettings{0.06, 0.0, 6000.0, 11000.0}, 1.0},
                                           SpreadCase{synth::ShakerSettings{}, 0.8}));

// A wide pad an octave under the bass register, over kicks whose falling sine leaves an offset of its own:
// below the mono corner the two sides play the same, and nothing sits at 0 Hz.
TEST(RenderMusicTest, TheLowEndPlaysFromTheMiddleWithoutOffset) {
    NoteList notes{NoteEvent{pad, 0.0, 8.0, 33, 1.0f}};
    for (int beat = 0; beat < 8; ++beat) {
        notes.push_back(NoteEvent{kick, double(beat)});
    }
    MixSettings settings;
    settings.channels[pad].duck = 0.0f;
    // The pad's own low notes would play from the middle: keep this one wide, so the master bus centres it.
    std::get<synth::PadSettings>(settings.sounds[pad]).centredBelowHz = 0.0;
    const std::vector<float> music = renderMusic(notes, secondsOfBeat(8.0), settings);
    std::vector<float> middle, side;
    double sum = 0.0;
    for (std::size_t frame = 0; frame < std::size_t(synth::sampleRate); ++frame) {
        const std::size_t at = std::size_t(synth::sampleRate) + frame;  // after the pad has swelled in
        middle.push_back(0.5f * (music[2 * at] + music[2 * at + 1]));
        side.push_back(0.5f * (music[2 * at] - music[2 * at + 1]));
    }
    for (float sample : music) {
        sum += sample;
    }
    const double padHz = synth::noteFrequency(33);
    EXPECT_LT(decibels(magnitudeAt(side, padHz) / magnitudeAt(middle, padHz)), -25.0);
    EXPECT_LT(std::abs(sum / double(music.size())), 1e-4);
}

// Four bars of the groove: every instrument, chords as several notes at one beat.
NoteList testLoop(int bars) {
    NoteList notes;
    const int chordRoots[] = {57, 53, 48, 55};
    const int bassNotes[] = {33, 29, 36, 31};
    const int hook[] = {69, 72, 76, 74, 72, 69, 67, 69};
    for (int bar = 0; bar < bars; ++bar) {
        const double start = 4.0 * bar;
        const int step = bar % 4;
        for (int beat = 0; beat < 4; ++beat) {
            const double at = start + beat;
            notes.push_back(NoteEvent{kick, at});
            notes.push_back(NoteEvent{openHat, at + 0.5, 0.25, 60, 0.8f});
            notes.push_back(NoteEvent{closedHat, at + 0.25, 0.25, 60, 0.6f});
            notes.push_back(NoteEvent{closedHat, at + 0.75, 0.25, 60, 0.5f});
            notes.push_back(NoteEvent{shaker, at + 0.25, 0.25, 60, 0.5f});
            if (beat % 2 == 1) {
                notes.push_back(NoteEvent{clap, at});
            }
            notes.push_back(NoteEvent{bass, at + 0.5, 0.4, bassNotes[step], 0.9f});
        }
        for (int offset : {0, 3, 7, 12}) {
            notes.push_back(NoteEvent{chords, start + 1.5, 0.5, chordRoots[step] + offset, 0.8f});
            notes.push_back(NoteEvent{pad, start, 4.0, chordRoots[step] + offset - 12, 0.6f});
        }
        for (int note = 0; note < 2; ++note) {
            notes.push_back(NoteEvent{lead, start + 2.0 * note, 1.0, hook[(2 * bar + note) % 8], 0.8f});
        }
    }
    std::stable_sort(notes.begin(), notes.end(), [](NoteEvent const& a, NoteEvent const& b) {
        return a.beat < b.beat || (a.beat == b.beat && a.instrument < b.instrument);
    });
    return notes;
}

TEST(RenderMusicTest, TheSameNotesGiveTheSameBytes) {
    const NoteList notes = testLoop(2);
    const std::vector<float> first = renderMusic(notes, secondsOfBeat(8.0) + 1.0);
    const std::vector<float> second = renderMusic(notes, secondsOfBeat(8.0) + 1.0);
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

TEST(RenderMusicTest, AnUnknownInstrumentIsRefusedByNameOrNumber) {
    try {
        synth::instrumentNamed("theremin");
        FAIL() << "no exception";
    } catch (std::invalid_argument const& error) {
        EXPECT_STREQ(error.what(), "no instrument named theremin");
    }
    try {
        renderMusic({NoteEvent{kick}, NoteEvent{synth::instrumentCount}}, 1.0);
        FAIL() << "no exception";
    } catch (std::invalid_argument const& error) {
        EXPECT_EQ(error.what(), "no instrument number " + std::to_string(synth::instrumentCount));
    }
}

class MasteringTest : public ::testing::TestWithParam<double> {};

TEST_P(MasteringTest, ReachesMinusFourteenLufsUnderMinusOneDbtp) {
    const double inputGainDb = GetParam();
    std::vector<float> mix = renderMusic(testLoop(4), secondsOfBeat(16.0));
    for (float& sample : mix) {
        sample *= float(std::pow(10.0, inputGainDb / 20.0));
    }
    const synth::Loudness measured = synth::measureLoudness(masterTo(mix, -14.0, -1.0));
    std::printf("from %+.0f dB: %.2f LUFS, true peak %.2f dBTP\n", inputGainDb, measured.integratedLufs,
                measured.truePeakDb);
    EXPECT_NEAR(measured.integratedLufs, -14.0, 1.0);
    EXPECT_LE(measured.truePeakDb, -1.0);
}

INSTANTIATE_TEST_SUITE_P(QuietAndLoudMixes, MasteringTest, ::testing::Values(-30.0, 0.0, 12.0));

// A benchmark, not a test: prints how long two and a half minutes of the groove take. Run with
// --gtest_also_run_disabled_tests --gtest_filter='*Speed*'.
TEST(RenderMusicSpeed, DISABLED_TwoAndAHalfMinutes) {
    const NoteList notes = testLoop(80);
    const auto start = std::chrono::steady_clock::now();
    const std::vector<float> mix = renderMusic(notes, 150.0);
    const auto rendered = std::chrono::steady_clock::now();
    const std::vector<float> mastered = masterTo(mix, -14.0, -1.0);
    const auto end = std::chrono::steady_clock::now();
    std::printf("%zu notes, 150 s: rendered in %.2f s, mastered in %.2f s\n", notes.size(),
                std::chrono::duration<double>(rendered - start).count(),
                std::chrono::duration<double>(end - rendered).count());
}

}  // namespace
