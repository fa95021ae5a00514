// The show's music as it ships, decoded from build/assets/house99.ogg: its loudness, true peak, DC offset
// and length, its ending, the balance of its bands and its stereo width per section, and its arc (the
// loudest and widest moment, the quietest), measured after the Vorbis encoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "arrangement_text.h"
#include "device.h"
#include "file_bytes.h"
#include "fourier.h"
#include "instrument_table.h"
#include "mastering.h"
#include "music_meter.h"
#include "ogg_reader.h"
#include "render_music.h"
#include "score_text.h"

namespace {

constexpr double secondsPerBeat = 60.0 / 128.0;

std::string sourceText(const std::string& path) {
    return bytes::readText(std::string(QUILLFEN_SOURCE_DIR) + "/" + path);
}

DecodedAudio shippedMusic() {
    return readOggVorbis(std::string(QUILLFEN_BINARY_DIR) + "/assets/house99.ogg");
}

TEST(ShowMusic, IsMasteredToTheShowsLoudnessWithoutClippingOrOffset) {
    const DecodedAudio audio = shippedMusic();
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

// The level of both channels over from to to seconds, in dBFS (RMS).
double levelDb(const std::vector<float>& stereo, double from, double to) {
    const auto first = std::size_t(from * 44100.0);
    const auto last = std::min(std::size_t(to * 44100.0), stereo.size() / 2);
    double sum = 0.0;
    for (std::size_t frame = first; frame < last; ++frame) {
        sum += stereo[2 * frame] * stereo[2 * frame] + stereo[2 * frame + 1] * stereo[2 * frame + 1];
    }
    return 10.0 * std::log10(std::max(sum / double(2 * std::max<std::size_t>(last - first, 1)), 1e-30));
}

// The show ends on one last hit on the downbeat of its last bar, which rings out through the bar (never a
// silence before the end code, read from the scene track) and dies away in the tail after it, so that the
// music neither stops under the last picture nor cuts its sound off; the music ends within two seconds of
// the end code.
TEST(ShowMusic, TheLastHitRingsOutThroughTheEndCodeAndDiesAwayInTheTail) {
    const DecodedAudio audio = shippedMusic();
    const std::vector<float>& samples = audio.interleaved;
    const double musicSeconds = double(samples.size() / 2) / 44100.0;

    std::FILE* file =
        std::fopen((std::string(QUILLFEN_BINARY_DIR) + "/assets/sync_scene.track").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    sync_key* keys = nullptr;
    std::int32_t count = 0;
    ASSERT_EQ(sync_read_keys(file, &keys, &count), 1);
    std::fclose(file);
    ASSERT_GT(count, 0);
    const sync_key last = keys[count - 1];
    std::free(keys);
    EXPECT_EQ(last.value, -1.0f);
    const double endSeconds = last.row * secondsPerBeat / 16.0;
    const double hitSeconds = (last.row - 64) * secondsPerBeat / 16.0;

    const double before = levelDb(samples, hitSeconds - 0.05, hitSeconds);
    const double hit = levelDb(samples, hitSeconds, hitSeconds + 0.05);
    double quietest = 0.0;
    for (double at = hitSeconds; at + 0.1 <= endSeconds + 1e-9; at += 0.1) {
        quietest = std::min(quietest, levelDb(samples, at, at + 0.1));
    }
    const double lastTenth = levelDb(samples, musicSeconds - 0.1, musicSeconds);
    std::printf(
        "house99.ogg: last hit at %.3f s, %.1f dBFS after it against %.1f before; the quietest 0.1 s "
        "before the end code at %.2f s %.1f dBFS; the music's last 0.1 s at %.2f s %.1f dBFS\n",
        hitSeconds, hit, before, endSeconds, quietest, musicSeconds, lastTenth);
    EXPECT_GE(hit - before, 10.0) << "no hit on the last downbeat";
    EXPECT_GE(quietest, -40.0) << "the music falls silent before the end code";
    EXPECT_LE(lastTenth, hit - 30.0) << "the last sound is cut off, not rung out";
    EXPECT_GT(musicSeconds, endSeconds);
    EXPECT_LE(musicSeconds - endSeconds, 2.0);
}

// Every kick of the score, rendered on its own, starts within a millisecond of its beat: an onset is where
// the level of a quarter-millisecond window jumps tenfold over the loudest of the four milliseconds before,
// and a kick's own sweep and click within its first 100 ms are its own.
TEST(ShowMusic, EveryKickStartsWithinAMillisecondOfItsBeat) {
    const Arrangement arrangement =
        parseArrangement(sourceText("content/choreography/arrangement.txt"), "arrangement.txt");
    NoteList kicks;
    for (const NoteEvent& note :
         compileScore(parseScore(sourceText("content/music/house99.score"), "house99.score"), arrangement)) {
        if (note.instrument == synth::instrumentNamed("kick")) {
            kicks.push_back(note);
        }
    }
    const double seconds = arrangement.endRow * secondsPerBeat / 16.0;
    const std::vector<float> music = renderMusic(kicks, seconds);
    constexpr std::size_t window = 11;  // a quarter of a millisecond at 44.1 kHz
    std::vector<float> levels(music.size() / 2 / window);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        for (std::size_t frame = i * window; frame < (i + 1) * window; ++frame) {
            levels[i] = std::max({levels[i], std::fabs(music[2 * frame]), std::fabs(music[2 * frame + 1])});
        }
    }
    std::vector<double> onsets;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        // Before the piece starts there is silence.
        const float before =
            i == 0 ? 0.0f
                   : *std::max_element(levels.begin() + std::ptrdiff_t(i - std::min<std::size_t>(i, 16)),
                                       levels.begin() + std::ptrdiff_t(i));
        if (levels[i] > 0.02f && levels[i] > 10.0f * before) {
            onsets.push_back(double(i * window) / 44100.0);
            i += 400;  // the kick's own pitch sweep and click come within its first 100 ms
        }
    }
    ASSERT_EQ(onsets.size(), kicks.size());
    double worst = 0.0;
    for (std::size_t i = 0; i < kicks.size(); ++i) {
        EXPECT_EQ(kicks[i].beat, std::floor(kicks[i].beat)) << "kick " << i << " off the beat grid";
        const double beatSeconds = kicks[i].beat * secondsPerBeat;
        EXPECT_NEAR(onsets[i], beatSeconds, 0.001) << "kick " << i << " on beat " << kicks[i].beat;
        worst = std::max(worst, std::fabs(onsets[i] - beatSeconds));
    }
    std::printf("house99: %zu kicks, each on a multiple of 60/128 s, the farthest %.3f ms from its beat\n",
                kicks.size(), worst * 1000.0);
}

// Power of one section's audio in frequency bands, of the mid (L + R) / 2 and of the side (L - R) / 2.
struct BandPower {
    double midHigh = 0.0;  // 6 to 16 kHz
    double midLow = 0.0;   // below 100 Hz
    double midBody = 0.0;  // 200 Hz to 5 kHz, where chords and pad sit
    double sideBody = 0.0;
    double midBass = 0.0;  // below 120 Hz
    double sideBass = 0.0;
};

BandPower bandPower(const std::vector<float>& stereo, double from, double to) {
    constexpr std::size_t size = 4096;
    BandPower power;
    std::vector<std::complex<float>> mid(size);
    std::vector<std::complex<float>> side(size);
    const auto first = std::size_t(from * 44100.0);
    const auto last = std::min(std::size_t(to * 44100.0), stereo.size() / 2);
    for (std::size_t start = first; start + size <= last; start += size) {
        for (std::size_t i = 0; i < size; ++i) {
            const double window = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(size));
            const double left = stereo[2 * (start + i)];
            const double right = stereo[2 * (start + i) + 1];
            mid[i] = float(window * (left + right) * 0.5);
            side[i] = float(window * (left - right) * 0.5);
        }
        synth::fft(mid);
        synth::fft(side);
        for (std::size_t bin = 1; bin < size / 2; ++bin) {
            const double hz = double(bin) * 44100.0 / double(size);
            const double m = std::norm(mid[bin]);
            const double s = std::norm(side[bin]);
            power.midHigh += hz >= 6000.0 && hz < 16000.0 ? m : 0.0;
            power.midLow += hz < 100.0 ? m : 0.0;
            power.midBody += hz >= 200.0 && hz < 5000.0 ? m : 0.0;
            power.sideBody += hz >= 200.0 && hz < 5000.0 ? s : 0.0;
            power.midBass += hz < 120.0 ? m : 0.0;
            power.sideBass += hz < 120.0 ? s : 0.0;
        }
    }
    return power;
}

double decibels(double ratio) {
    return 10.0 * std::log10(std::max(ratio, 1e-30));
}

// The balance of the mix in the sections that carry the full groove: the hats and shakers (6 to 16 kHz)
// heard against the kick and bass (below 100 Hz), the chords and pad spread (the side of 200 Hz to 5 kHz
// against its mid), and the low end kept mono. Printed for every section; held in the drops.
TEST(ShowMusic, TheDropsHaveAudibleHatsAWideMiddleAndAMonoLowEnd) {
    const DecodedAudio audio = shippedMusic();
    const Arrangement arrangement =
        parseArrangement(sourceText("content/choreography/arrangement.txt"), "arrangement.txt");
    for (const ArrangementSection& section : arrangement.sections) {
        const double from = section.firstRow * secondsPerBeat / 16.0;
        const double to = (section.firstRow + section.bars * 64) * secondsPerBeat / 16.0;
        const BandPower power = bandPower(audio.interleaved, from, to);
        const double highs = decibels(power.midHigh / power.midLow);
        const double width = decibels(power.sideBody / power.midBody);
        const double bass = decibels(power.sideBass / power.midBass);
        std::printf(
            "house99 %-17s highs %6.1f dB against the lows, side %6.1f dB under mid (200 Hz-5 kHz), "
            "low end side %6.1f dB\n",
            section.name.c_str(), highs, width, bass);
        if (section.name.find("drop") != std::string::npos) {
            EXPECT_GE(highs, -12.0) << section.name << ": hats and shakers buried";
            EXPECT_GE(width, -10.0) << section.name << ": chords and pad too narrow";
            EXPECT_LE(bass, -30.0) << section.name << ": the low end is not mono";
        }
    }
}

}  // namespace

namespace {

// The arc of the show's music, read with the music's meter (music_meter.h) from the file as it ships: drop
// 2 (the last eight bars of build_and_drop_2) is its loudest moment, by 1.5 loudness units or more over
// every section, the breakdown its quietest, and drop 2 the widest of the sections that carry the groove;
// in every section the low end stays mono and the air above 8 kHz stays gentle, with its floor (between
// the hats) far under the mix, where a steady wash of noise would not be.
TEST(ShowMusic, ClimbsToTheLoudestAndWidestDropTwoOverAMonoLowEndWithoutHiss) {
    const DecodedAudio audio = shippedMusic();
    const Arrangement arrangement =
        parseArrangement(sourceText("content/choreography/arrangement.txt"), "arrangement.txt");
    std::vector<synth::MeterSpan> spans;
    for (const ArrangementSection& section : arrangement.sections) {
        spans.push_back({section.firstRow * secondsPerBeat / 16.0,
                         (section.firstRow + section.bars * 64) * secondsPerBeat / 16.0});
    }
    const auto build = std::find_if(arrangement.sections.begin(), arrangement.sections.end(),
                                    [](const ArrangementSection& s) { return s.name == "build_and_drop_2"; });
    ASSERT_NE(build, arrangement.sections.end());
    spans.push_back({(build->firstRow + (build->bars - 8) * 64) * secondsPerBeat / 16.0,
                     (build->firstRow + build->bars * 64) * secondsPerBeat / 16.0});
    const std::vector<synth::SpanFigures> figures = synth::measureSpans(audio.interleaved, spans);
    const synth::SpanFigures& dropTwo = figures.back();
    std::printf("house99 %-17s short-term peak %6.2f LUFS, correlation %5.3f (body %5.3f)\n", "drop 2",
                dropTwo.shortTermPeakLufs, dropTwo.correlation, dropTwo.bodyCorrelation);

    double quietest = HUGE_VAL;
    std::string quietestName;
    for (std::size_t index = 0; index < arrangement.sections.size(); ++index) {
        const std::string& name = arrangement.sections[index].name;
        const synth::SpanFigures& f = figures[index];
        std::printf(
            "house99 %-17s short-term peak %6.2f LUFS, correlation %5.3f (body %5.3f), low end side "
            "%6.1f dB, air %6.1f dB, its floor %6.1f dB\n",
            name.c_str(), f.shortTermPeakLufs, f.correlation, f.bodyCorrelation, f.lowSideUnderMidDb, f.airDb,
            f.airFloorDb);
        if (f.shortTermPeakLufs < quietest) {
            quietest = f.shortTermPeakLufs;
            quietestName = name;
        }
        if (name != build->name) {
            EXPECT_GE(dropTwo.shortTermPeakLufs - f.shortTermPeakLufs, 1.5) << name << " as loud as drop 2";
        }
        if (name == "title" || name == "groove_a" || name == "drop_1" || name == "groove_b") {
            EXPECT_LT(dropTwo.correlation, f.correlation - 0.1) << name << " as wide as drop 2";
            EXPECT_LT(dropTwo.bodyCorrelation, f.bodyCorrelation - 0.1) << name << " as wide as drop 2";
        }
        EXPECT_LE(f.lowSideUnderMidDb, -30.0) << name << ": the low end is not mono";
        EXPECT_LE(f.airDb, -12.0) << name << ": harsh above 8 kHz";
        EXPECT_LE(f.airFloorDb, -50.0) << name << ": a steady wash above 8 kHz between the hats";
    }
    EXPECT_EQ(quietestName, "breakdown");
}

}  // namespace
