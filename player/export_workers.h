// The worker processes of a parallel export: `count` copies of the player made with fork, each doing one
// part of the work and reporting each frame it finishes through a pipe of its own; the parent waits for all
// of them, passes the frames done on to a progress callback, and passes a stop request on to every worker.
//
// Processes, not threads: each worker needs a GL context of its own, and Mesa's llvmpipe reads its thread
// count (LP_NUM_THREADS) once a process, so a process a worker is what gives each its own share of the
// cores.
//
// A worker lives as long as its parent needs what it made: once its work is done it reports how it ended
// and waits, holding its files, until the parent lets it go (after `whileHeld`) or dies, however it dies
// (SIGKILL included: each worker watches a pipe of the parent's, which only the parent's end closes); then it
// runs `leave`, which removes what it made, and ends. A parent that dies while a worker draws also sends it
// SIGTERM (PR_SET_PDEATHSIG), which the export's stop handler turns into a stop. SIGPIPE is ignored in the
// workers: a report to a parent that is gone fails with EPIPE (WorkerLink::frameDone throws) instead of
// killing the worker before it can clean up.
//
// Call order: runWorkers from a process with one thread (fork copies only the caller's) and no SDL or GL
// yet. `work` and `leave` run in the child, which ends with _exit: nothing of the parent's stack is unwound
// there, so no object of the parent's (an open file under its temporary name) is destroyed twice. Signal
// handlers set before are the workers' too. Only worker 0 keeps standard output, so that what the show prints
// as it is built is printed once; every worker keeps standard error.
//
// Results: one WorkerOutcome per worker, in order: Finished when work returned 0, Stopped when it returned
// 1, Failed with the message of what it threw (or of how it ended, for any other status or a signal). Once
// `stop` is non-zero every worker still running is sent SIGTERM, once; so is every other worker as soon as
// one fails, since no file will be made of their work. `whileHeld` runs in the parent with the outcomes
// before any worker is let go; what it throws is thrown by runWorkers once every worker has ended. Throws
// std::runtime_error("cannot start a worker: " + the system's reason) when fork or pipe fail, after ending
// the workers already started.
#pragma once

#include <csignal>
#include <functional>
#include <string>
#include <vector>

// A worker's end of its pipe to the parent.
class WorkerLink {
  public:
    explicit WorkerLink(int fileDescriptor) : fileDescriptor(fileDescriptor) {}
    // One more frame done. Throws std::runtime_error("cannot report to the export: " + the system's reason)
    // when the parent cannot be told (EPIPE: it is gone), so that the worker stops.
    void frameDone();
    // What went wrong, sent before the worker ends with a failure; false when the parent could not be told.
    bool failed(const std::string& message);
    // How the work ended (its status), sent before the worker waits to be let go.
    bool ended(int status);

  private:
    // The system's errno when not all of `bytes` could be written, else 0.
    int send(const std::string& bytes);
    int fileDescriptor;
};

struct WorkerOutcome {
    enum class End { Finished, Stopped, Failed };
    End end = End::Failed;
    std::string message;  // for Failed
};

std::vector<WorkerOutcome> runWorkers(
    int count, const std::function<int(int worker, WorkerLink& link)>& work,
    const std::function<void(long long framesDone)>& progress, const volatile std::sig_atomic_t& stop,
    const std::function<void(const std::vector<WorkerOutcome>& outcomes)>& whileHeld = {},
    const std::function<void(int worker)>& leave = {});
