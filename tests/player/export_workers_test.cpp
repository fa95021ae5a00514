// The worker processes of a parallel export, with works that stand for the export's: how each one ends comes
// back to the parent, with the frames each reported and a stop passed on to workers still running.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "export_workers.h"
#include "file_bytes.h"
#include "temporary_folder.h"

namespace {

struct WorkCase {
    const char* name;
    std::function<int(int)> end;  // after the worker's frames, given its index
    WorkerOutcome::End expected;
    const char* message;  // of worker 1
};

class Workers : public testing::TestWithParam<WorkCase> {};

TEST_P(Workers, SayHowEachEndedAndHandOnEveryFrame) {
    const volatile std::sig_atomic_t noStop = 0;
    long long reported = 0;
    // The others of a worker that fails are sent SIGTERM; here each ends as the case says all the same (the
    // workers have the handlers of the moment they are made).
    const auto before = std::signal(SIGTERM, SIG_IGN);
    const std::vector<WorkerOutcome> outcomes = runWorkers(
        3,
        [&](int worker, WorkerLink& link) {
            // The others of a worker that fails are sent SIGTERM; here each ends as the case says all the
            // same.
            std::signal(SIGTERM, SIG_IGN);
            for (int frame = 0; frame < 10 * (worker + 1); ++frame) {
                link.frameDone();
            }
            return GetParam().end(worker);
        },
        [&](long long done) { reported = done; }, noStop);
    std::signal(SIGTERM, before);
    ASSERT_EQ(outcomes.size(), 3u);
    for (const WorkerOutcome& outcome : outcomes) {
        EXPECT_EQ(outcome.end, GetParam().expected);
    }
    EXPECT_EQ(outcomes[1].message, GetParam().message);
    EXPECT_EQ(reported, 60);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, Workers,
    testing::Values(WorkCase{"finished", [](int) { return 0; }, WorkerOutcome::End::Finished, ""},
                    WorkCase{"stopped", [](int) { return 1; }, WorkerOutcome::End::Stopped, ""},
                    WorkCase{"threw",
                             [](int worker) -> int {
                                 throw std::runtime_error("no pictures in " + std::to_string(worker));
                             },
                             WorkerOutcome::End::Failed, "no pictures in 1"},
                    WorkCase{"status", [](int) { return 3; }, WorkerOutcome::End::Failed,
                             "worker 1 ended with status 3"},
                    WorkCase{"killed",
                             [](int) {
                                 std::raise(SIGKILL);
                                 return 0;
                             },
                             WorkerOutcome::End::Failed, "worker 1 was ended by signal 9"}),
    [](const auto& info) { return std::string(info.param.name); });

// Workers that would wait for ever are sent SIGTERM once a stop is asked for (here they have no handler of
// their own, so it ends them).
TEST(Workers, PassAStopOnToEveryWorker) {
    const volatile std::sig_atomic_t stop = SIGINT;
    const std::vector<WorkerOutcome> outcomes = runWorkers(
        2,
        [](int, WorkerLink&) {
            for (;;) {
                ::pause();
            }
            return 0;
        },
        [](long long) {}, stop);
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0].message, "worker 0 was ended by signal 15");
    EXPECT_EQ(outcomes[1].message, "worker 1 was ended by signal 15");
}

namespace fs = std::filesystem;

// Waits up to ten seconds for a file to appear.
bool appears(const fs::path& path) {
    for (int attempt = 0; attempt < 200 && !fs::exists(path); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return fs::exists(path);
}

// A worker that has done its work holds what it made until the parent has used it: `leave` runs in each
// worker only once `whileHeld` has run in the parent, and before runWorkers returns.
TEST(Workers, HoldTheirFilesUntilTheParentLetsThemGo) {
    const volatile std::sig_atomic_t noStop = 0;
    testsupport::TemporaryFolder folder("workers-held");
    bool held = false;
    const std::vector<WorkerOutcome> outcomes = runWorkers(
        2, [](int, WorkerLink&) { return 0; }, [](long long) {}, noStop,
        [&](const std::vector<WorkerOutcome>& ended) {
            ASSERT_EQ(ended.size(), 2u);
            EXPECT_EQ(ended[1].end, WorkerOutcome::End::Finished);
            // Time enough for a worker that did not wait to have left.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            EXPECT_FALSE(fs::exists(folder.path() / "left-0"));
            EXPECT_FALSE(fs::exists(folder.path() / "left-1"));
            held = true;
        },
        [&](int worker) { std::ofstream(folder.path() / ("left-" + std::to_string(worker))) << "gone"; });
    EXPECT_TRUE(held);
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0].end, WorkerOutcome::End::Finished);
    EXPECT_TRUE(fs::exists(folder.path() / "left-0"));
    EXPECT_TRUE(fs::exists(folder.path() / "left-1"));
}

// A parent killed with SIGKILL cannot clean up: its worker's next report fails with EPIPE (not SIGPIPE,
// which would end it on the spot), it stops, and it leaves, removing its own files. Its SIGTERM from the
// parent's death is ignored here, so that only the failed report stops it.
TEST(Workers, WhoseParentIsKilledSeeTheirReportFailAndLeave) {
    testsupport::TemporaryFolder folder("workers-orphaned");
    const fs::path started = folder.path() / "started";
    const fs::path reported = folder.path() / "reported";
    const fs::path left = folder.path() / "left";
    const pid_t parent = ::fork();
    ASSERT_GE(parent, 0);
    if (parent == 0) {
        const volatile std::sig_atomic_t noStop = 0;
        runWorkers(
            1,
            [&](int, WorkerLink& link) {
                std::signal(SIGTERM, SIG_IGN);
                std::ofstream(started) << "drawing";
                try {
                    for (;;) {
                        link.frameDone();
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    }
                } catch (const std::exception& error) {
                    std::ofstream(reported) << error.what();
                }
                return 1;
            },
            [](long long) {}, noStop, {}, [&](int) { std::ofstream(left) << "gone"; });
        ::_exit(0);
    }
    ASSERT_TRUE(appears(started));
    ::kill(parent, SIGKILL);
    int status = 0;
    ::waitpid(parent, &status, 0);
    ASSERT_TRUE(appears(left)) << "the worker did not clean up after its parent's death";
    EXPECT_EQ(bytes::readText(reported.string()), "cannot report to the export: Broken pipe");
}

}  // namespace
