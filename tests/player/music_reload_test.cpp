// The music made again from a saved score, away from the caller: the finished music handed over once, as a
// file and decoded; a newer request stopping the run in flight so that only the newest is made; a score
// that does not compile named by file and line. The figures printed are how long the runs took.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "arrangement_text.h"
#include "music_reload.h"
#include "music_samples.h"
#include "temporary_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

// A dense groove on every sound, so that a minute of it takes seconds to make.
const char* const scoreText =
    "pattern k kick 1\n  x... x... x... x...\n"
    "pattern h closedhat 1\n  x.x. x.x. x.x. x.x.\n"
    "pattern c chords 1\n  A3+C4+E4 - . . . . A3+C4+E4 . . . . . . . . .\n"
    "pattern p pad 1\n  A2+E3 - - - - - - - - - - - - - - -\n"
    "section intro\n  k\n  h\n  c\n  p\n";

class MusicReloadTest : public ::testing::Test {
  protected:
    void SetUp() override { std::ofstream(score) << scoreText; }

    // The result once it comes, or none after a minute.
    static std::optional<MusicReload::Result> wait(MusicReload& reload) {
        for (const auto begun = Clock::now(); Clock::now() - begun < std::chrono::minutes(1);) {
            if (std::optional<MusicReload::Result> result = reload.poll()) {
                return result;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return std::nullopt;
    }

    static double since(Clock::time_point from) {
        return std::chrono::duration<double>(Clock::now() - from).count();
    }

    testsupport::TemporaryFolder folder{"music-reload"};
    const std::string score = folder.file("house99.score");
    // 32 bars: a minute of music, of which the tests make less or all.
    const Arrangement arrangement = parseArrangement("intro 32 4 -\n", "arrangement.txt");
};

TEST_F(MusicReloadTest, TheMusicMadeIsHandedOverOnceAsAFileAndDecoded) {
    MusicReload reload;
    const Clock::time_point begun = Clock::now();
    reload.start(score, arrangement, 4.0);
    EXPECT_TRUE(reload.busy());
    const std::optional<MusicReload::Result> made = wait(reload);
    ASSERT_TRUE(made.has_value());
    std::printf("4 s of music made in %.2f s\n", since(begun));
    EXPECT_EQ(made->error, "");
    ASSERT_NE(made->samples, nullptr);
    EXPECT_EQ(made->samples->frames(), 4 * 44100);
    EXPECT_TRUE(readMusicSamples(made->musicFile).interleaved == made->samples->interleaved)
        << "the samples are not the file's";
    EXPECT_EQ(made->runsStopped, 0);
    EXPECT_FALSE(reload.busy());
    EXPECT_FALSE(reload.poll().has_value()) << "handed over twice";
}

TEST_F(MusicReloadTest, ANewerRequestStopsTheRunInFlightAndOnlyTheNewestIsMade) {
    MusicReload reload;
    Clock::time_point begun = Clock::now();
    reload.start(score, arrangement, 20.0);
    reload.start(score, arrangement, 15.0);  // never made: the next comes before the first has stopped
    reload.start(score, arrangement, 21.0);
    const std::optional<MusicReload::Result> made = wait(reload);
    ASSERT_TRUE(made.has_value());
    std::printf("three requests to the newest's 21 s of music: %.2f s, of which its run %.2f s\n",
                since(begun), made->renderSeconds);
    EXPECT_EQ(made->error, "");
    ASSERT_NE(made->samples, nullptr);
    EXPECT_EQ(made->samples->frames(), 21 * 44100) << "not the newest request's music";
    EXPECT_EQ(made->runsStopped, 1);
    EXPECT_FALSE(reload.poll().has_value());

    // A run in flight when its owner goes is stopped, not waited for to its end.
    auto leaving = std::make_unique<MusicReload>();
    leaving->start(score, arrangement, 60.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    begun = Clock::now();
    leaving.reset();
    std::printf("destroyed in %.1f ms, its run stopped\n", since(begun) * 1000.0);
}

TEST_F(MusicReloadTest, AScoreThatDoesNotCompileIsNamedByFileAndLine) {
    std::ofstream(score) << "pattern k kick 1\n  x... oops\n";
    MusicReload reload;
    reload.start(score, arrangement, 4.0);
    const std::optional<MusicReload::Result> made = wait(reload);
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(made->error.rfind(score + ":2: ", 0), 0u) << made->error;
    EXPECT_EQ(made->samples, nullptr);
    EXPECT_EQ(made->musicFile, "");
}

}  // namespace
