// For tests of readers that must refuse a FIFO where a file belongs: the call under test runs on a thread of
// its own, and if it has not returned within the patience given it is taken to be waiting on the FIFO
// (opening it, or reading it): a writer then opens the FIFO and closes it again, which ends that wait, so a
// reader that waits makes the test fail instead of hanging it.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace testsupport {

struct FifoCallOutcome {
    bool returnedInTime = false;
    bool threw = false;
    std::string error;  // what() of what the call threw
};

// Makes a FIFO at `path`; fails the test when it cannot.
void makeFifo(const std::string& path);

FifoCallOutcome callBesideFifo(const std::string& fifo, const std::function<void()>& call,
                               std::chrono::milliseconds patience = std::chrono::seconds(5));

}  // namespace testsupport
