#include "export_workers.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>

#include "file_error.h"

namespace {

// The pipe's two kinds of message: a frame done is one byte; a failure is its mark and the message up to
// the end of the pipe.
constexpr char frameMark = '+';
constexpr char failureMark = '!';

struct Worker {
    pid_t pid = -1;
    int pipe = -1;  // the parent's reading end; -1 once the worker closed its end
    bool failing = false;
    std::string message;
};

[[noreturn]] void runChild(int worker, int writeEnd, pid_t parent,
                           const std::function<int(int, WorkerLink&)>& work) {
    // Not left working for nobody when the parent is killed (and not started if it already was).
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) {
        ::_exit(2);
    }
    if (worker != 0) {
        const int nothing = ::open("/dev/null", O_WRONLY);
        if (nothing >= 0) {
            ::dup2(nothing, STDOUT_FILENO);
            ::close(nothing);
        }
    }
    WorkerLink link(writeEnd);
    int status = 2;
    try {
        status = work(worker, link);
    } catch (const std::exception& error) {
        // Only text crosses to the parent: the file an error concerns goes with its message.
        link.failed(bytes::describeError(error));
    } catch (...) {
        link.failed("worker " + std::to_string(worker) + " failed");
    }
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(status);
}

void endAll(std::vector<Worker>& workers, int signal) {
    for (const Worker& worker : workers) {
        if (worker.pid > 0) {
            ::kill(worker.pid, signal);
        }
    }
}

WorkerOutcome outcomeOf(int index, const Worker& worker) {
    int status = 0;
    while (::waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
    }
    WorkerOutcome outcome;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && !worker.failing) {
        outcome.end = WorkerOutcome::End::Finished;
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 1 && !worker.failing) {
        outcome.end = WorkerOutcome::End::Stopped;
    } else if (!worker.message.empty()) {
        outcome.message = worker.message;
    } else if (WIFSIGNALED(status)) {
        outcome.message =
            "worker " + std::to_string(index) + " was ended by signal " + std::to_string(WTERMSIG(status));
    } else {
        outcome.message =
            "worker " + std::to_string(index) + " ended with status " + std::to_string(WEXITSTATUS(status));
    }
    return outcome;
}

}  // namespace

void WorkerLink::send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t written = ::write(fileDescriptor, bytes.data() + sent, bytes.size() - sent);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            // The parent is gone: nobody is left to tell.
            return;
        }
        sent += static_cast<std::size_t>(written);
    }
}

void WorkerLink::frameDone() {
    send(std::string(1, frameMark));
}

void WorkerLink::failed(const std::string& message) {
    send(failureMark + message);
}

std::vector<WorkerOutcome> runWorkers(int count, const std::function<int(int worker, WorkerLink& link)>& work,
                                      const std::function<void(long long framesDone)>& progress,
                                      const volatile std::sig_atomic_t& stop) {
    std::vector<Worker> workers(static_cast<std::size_t>(count));
    const pid_t parent = ::getpid();
    // What is buffered would be written once by each copy.
    std::fflush(nullptr);
    for (int index = 0; index < count; ++index) {
        int ends[2];
        const bool piped = ::pipe2(ends, O_CLOEXEC) == 0;
        const pid_t pid = piped ? ::fork() : -1;
        if (pid < 0) {
            const std::string reason = std::strerror(errno);
            if (piped) {
                ::close(ends[0]);
                ::close(ends[1]);
            }
            endAll(workers, SIGKILL);
            for (int started = 0; started < index; ++started) {
                ::close(workers[static_cast<std::size_t>(started)].pipe);
                outcomeOf(started, workers[static_cast<std::size_t>(started)]);
            }
            throw std::runtime_error("cannot start a worker: " + reason);
        }
        if (pid == 0) {
            ::close(ends[0]);
            runChild(index, ends[1], parent, work);
        }
        ::close(ends[1]);
        workers[static_cast<std::size_t>(index)].pid = pid;
        workers[static_cast<std::size_t>(index)].pipe = ends[0];
    }

    long long framesDone = 0;
    bool stopSent = false;
    for (;;) {
        std::vector<pollfd> open;
        std::vector<Worker*> owners;
        for (Worker& worker : workers) {
            if (worker.pipe >= 0) {
                open.push_back({worker.pipe, POLLIN, 0});
                owners.push_back(&worker);
            }
        }
        if (open.empty()) {
            break;
        }
        bool failing = false;
        for (const Worker& worker : workers) {
            failing = failing || worker.failing;
        }
        if (!stopSent && (stop != 0 || failing)) {
            endAll(workers, SIGTERM);
            stopSent = true;
        }
        // A signal ends the wait early (EINTR); the stop is then passed on at the top of the loop.
        if (::poll(open.data(), open.size(), 100) <= 0) {
            continue;
        }
        for (std::size_t i = 0; i < open.size(); ++i) {
            if (open[i].revents == 0) {
                continue;
            }
            Worker& worker = *owners[i];
            char bytes[4096];
            const ssize_t got = ::read(worker.pipe, bytes, sizeof bytes);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                ::close(worker.pipe);
                worker.pipe = -1;
                continue;
            }
            long long more = 0;
            for (ssize_t at = 0; at < got; ++at) {
                if (worker.failing) {
                    worker.message += bytes[at];
                } else if (bytes[at] == failureMark) {
                    worker.failing = true;
                } else if (bytes[at] == frameMark) {
                    ++more;
                }
            }
            if (more > 0) {
                framesDone += more;
                progress(framesDone);
            }
        }
    }
    std::vector<WorkerOutcome> outcomes;
    for (int index = 0; index < count; ++index) {
        outcomes.push_back(outcomeOf(index, workers[static_cast<std::size_t>(index)]));
    }
    return outcomes;
}
