#include "fifo_wait.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <future>
#include <thread>

namespace testsupport {

void makeFifo(const std::string& path) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path << ": " << std::strerror(errno);
}

FifoCallOutcome callBesideFifo(const std::string& fifo, const std::function<void()>& call,
                               std::chrono::milliseconds patience) {
    FifoCallOutcome outcome;
    std::promise<void> done;
    std::future<void> returned = done.get_future();
    std::thread caller([&] {
        try {
            call();
        } catch (const std::exception& error) {
            outcome.threw = true;
            outcome.error = error.what();
        } catch (...) {
            outcome.threw = true;
        }
        done.set_value();
    });
    outcome.returnedInTime = returned.wait_for(patience) == std::future_status::ready;
    // A reader blocked in its open counts as the FIFO's reader, so this open succeeds and wakes it; the close
    // then gives a read the end of the data. Tried until the call returns, since it may be between the two.
    while (returned.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0) {
            ::close(writer);
        }
        returned.wait_for(std::chrono::milliseconds(20));
    }
    caller.join();
    return outcome;
}

}  // namespace testsupport
