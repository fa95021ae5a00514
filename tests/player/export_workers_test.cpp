// The worker processes of a parallel export, with works that stand for the export's: how each one ends comes
// back to the parent, with the frames each reported and a stop passed on to workers still running.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "export_workers.h"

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

}  // namespace
