// The music made a block at a time: whatever the blocks a reader asks for, the render, the limiter and the
// mastering give the same bytes as the whole-buffer functions, so the show's music does not depend on how
// it is read; and a benchmark that prints how much memory a longer piece takes to make and encode.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "instrument_table.h"
#include "mastering.h"
#include "render_music.h"
#include "show_music.h"
#include "temporary_folder.h"

namespace {

// A groove whose notes cross the blocks' edges: a pad held over many blocks, a kick that ducks the rest,
// hats, bass, chords and the hook, over `bars` bars.
NoteList groove(int bars) {
    const std::size_t kick = synth::instrumentNamed("kick"), hat = synth::instrumentNamed("closedhat"),
                      bass = synth::instrumentNamed("bass"), chords = synth::instrumentNamed("chords"),
                      pad = synth::instrumentNamed("pad"), lead = synth::instrumentNamed("lead");
    NoteList notes;
    for (int bar = 0; bar < bars; ++bar) {
        const double start = 4.0 * bar;
        notes.push_back(NoteEvent{pad, start, 4.0, 45 + bar % 3, 0.6f});
        for (int beat = 0; beat < 4; ++beat) {
            notes.push_back(NoteEvent{kick, start + beat});
            notes.push_back(NoteEvent{hat, start + beat + 0.5, 0.25, 60, 0.7f});
            notes.push_back(NoteEvent{bass, start + beat + 0.5, 0.4, 33, 0.9f});
        }
        notes.push_back(NoteEvent{chords, start + 1.5, 0.5, 57, 0.8f});
        notes.push_back(NoteEvent{chords, start + 1.5, 0.5, 60, 0.8f});
        notes.push_back(NoteEvent{lead, start + 2.0, 1.0, 69 + bar % 5, 0.8f});
    }
    return notes;
}

// The source read in blocks of `block` frames (the last one shorter), interleaved.
std::vector<float> readAll(synth::StereoSource& source, std::size_t frames, std::size_t block) {
    std::vector<float> samples;
    synth::StereoTrack piece;
    for (std::size_t first = 0; first < frames; first += block) {
        piece = synth::StereoTrack(std::min(block, frames - first));
        source.read(piece);
        for (std::size_t frame = 0; frame < piece.frames(); ++frame) {
            samples.push_back(piece.left[frame]);
            samples.push_back(piece.right[frame]);
        }
    }
    return samples;
}

bool sameBytes(std::vector<float> const& a, std::vector<float> const& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// One frame at a time, a prime, a little over the stages' own block, and a few seconds at once.
const std::size_t blockSizes[] = {1, 997, synth::blockFrames + 3, 5 * 44100};

constexpr double grooveSeconds = 9.5;

TEST(MusicInBlocks, TheRenderGivesTheSameBytesWhateverTheBlocks) {
    const NoteList notes = groove(5);
    const std::vector<float> whole = renderMusic(notes, grooveSeconds);
    ASSERT_EQ(whole.size(), 2 * synth::musicFrames(grooveSeconds));
    for (std::size_t block : blockSizes) {
        const MixSettings settings;
        synth::MusicRender music(notes, grooveSeconds, settings, {});
        EXPECT_TRUE(sameBytes(readAll(music, music.frames(), block), whole)) << "blocks of " << block;
    }
}

TEST(MusicInBlocks, TheLimiterAndTheMasteringGiveTheSameBytesWhateverTheBlocks) {
    const std::vector<float> mix = renderMusic(groove(5), grooveSeconds);
    const synth::StereoTrack track = synth::deinterleaved(mix);
    // Gained well over the ceiling, so that the limiter works on most frames.
    synth::StereoTrack loud = track;
    for (std::size_t frame = 0; frame < loud.frames(); ++frame) {
        loud.left[frame] *= 6.0f;
        loud.right[frame] *= 6.0f;
    }
    synth::StereoTrack limited = loud;
    synth::limit(limited, {});
    const std::vector<float> mastered = masterTo(mix, -14.0, -1.0);
    const synth::MixReader reader = [&track] { return std::make_unique<synth::TrackSource>(track); };
    const synth::Mastering mastering = synth::planMastering(reader, track.frames(), -14.0, -1.0, {});
    for (std::size_t block : blockSizes) {
        synth::TrackSource source(loud);
        synth::Limiter limiter(source, loud.frames(), {});
        EXPECT_TRUE(sameBytes(readAll(limiter, loud.frames(), block), synth::interleaved(limited)))
            << "limited in blocks of " << block;
        synth::MasteredMusic music(reader(), track.frames(), mastering);
        EXPECT_TRUE(sameBytes(readAll(music, track.frames(), block), mastered))
            << "mastered in blocks of " << block;
    }
}

// A benchmark, not a test: prints the peak memory of making and encoding a minute and then four minutes of
// the groove as the show's music is made. Run with --gtest_also_run_disabled_tests
// --gtest_filter='*Memory*'. The peak is the process's, so the longer piece comes second.
TEST(ShowMusicMemory, DISABLED_OneAndFourMinutes) {
    testsupport::TemporaryFolder folder;
    for (double seconds : {60.0, 240.0}) {
        const NoteList notes = groove(int(seconds / (4.0 * synth::secondsPerBeat)) + 1);
        const auto start = std::chrono::steady_clock::now();
        writeShowMusic(notes, seconds, folder.file("music.ogg"));
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%.0f s of music: made and encoded in %.1f s, peak resident memory %.0f MB\n", seconds,
                    took, double(usage.ru_maxrss) / 1024.0);
    }
}

}  // namespace
