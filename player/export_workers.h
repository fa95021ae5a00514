// The worker processes of a parallel export: `count` copies of the player made with fork, each doing one
// part of the work and reporting each frame it finishes through a pipe of its own; the parent waits for all
// of them, passes the frames done on to a progress callback, and passes a stop request on to every worker.
//
// Processes, not threads: each worker needs a GL context of its own, and Mesa's llvmpipe reads its thread
// count (LP_NUM_THREADS) once a process, so a process a worker is what gives each its own share of the
// cores.
//
// Call order: runWorkers from a process with one thread (fork copies only the caller's) and no SDL or GL
// yet. `work` runs in the child, which ends with _exit as soon as it returns: nothing of the parent's stack
// is unwound there, so no object of the parent's (an open file under its temporary name) is destroyed
// twice. Signal handlers set before are the workers' too. Only worker 0 keeps standard output, so that what
// the show prints as it is built is printed once; every worker keeps standard error. A worker whose parent
// dies is sent SIGTERM.
//
// Results: one WorkerOutcome per worker, in order: Finished when work returned 0, Stopped when it returned
// 1, Failed with the message of what it threw (or of how it ended, for any other status or a signal). Once
// `stop` is non-zero every worker still running is sent SIGTERM, once; so is every other worker as soon as
// one fails, since no file will be made of their work. Throws std::runtime_error("cannot start a worker:
// " + the system's reason) when fork or pipe fail, after ending the workers already started.
#pragma once

#include <csignal>
#include <functional>
#include <string>
#include <vector>

// A worker's end of its pipe to the parent.
class WorkerLink {
  public:
    explicit WorkerLink(int fileDescriptor) : fileDescriptor(fileDescriptor) {}
    // One more frame done.
    void frameDone();
    // What went wrong, sent before the worker ends with a failure.
    void failed(const std::string& message);

  private:
    void send(const std::string& bytes);
    int fileDescriptor;
};

struct WorkerOutcome {
    enum class End { Finished, Stopped, Failed };
    End end = End::Failed;
    std::string message;  // for Failed
};

std::vector<WorkerOutcome> runWorkers(int count, const std::function<int(int worker, WorkerLink& link)>& work,
                                      const std::function<void(long long framesDone)>& progress,
                                      const volatile std::sig_atomic_t& stop);
