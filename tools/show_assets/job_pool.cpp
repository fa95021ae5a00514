/*
 * Workers share one atomic counter and take the next job index from it until the list runs out; a
 * failure ends the list early.
 */
#include "job_pool.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

unsigned workerThreads(unsigned threads) {
    // hardware_concurrency may return 0 when the count is unknown, hence at least 1.
    return threads != 0 ? threads : std::max(1u, std::thread::hardware_concurrency());
}

void runJobs(const std::vector<std::function<void()>>& jobs, unsigned threads) {
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto work = [&] {
        for (std::size_t job = next++; job < jobs.size(); job = next++) {
            try {
                jobs[job]();
            } catch (...) {
                const std::lock_guard<std::mutex> hold(failureLock);
                if (!failure) {
                    failure = std::current_exception();
                }
                // Pushes the counter past the end, so the other workers stop after their current
                // job.
                next = jobs.size();
            }
        }
    };
    std::vector<std::thread> workers;
    // Starts at 1 for the calling thread: 8 threads and 3 jobs start 2 workers.
    for (unsigned i = 1; i < std::min<std::size_t>(threads, jobs.size()); ++i) {
        workers.emplace_back(work);
    }
    work();
    for (auto& worker : workers) {
        worker.join();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}
