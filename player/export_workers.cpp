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

// The pipe's messages: a frame done is one byte; a failure is its mark and the message up to a zero byte;
// the end of the work is its mark and the status as one byte.
constexpr char frameMark = '+';
constexpr char failureMark = '!';
constexpr char endMark = '=';

struct Worker {
    pid_t pid = -1;
    int pipe = -1;      // the parent's reading end; -1 once the worker closed its end or said it ended
    int lifeline = -1;  // the parent's writing end of the pipe the worker watches; -1 once let go
    enum class Reading { Marks, Failure, Status } reading = Reading::Marks;
    bool failing = false;
    std::string message;
    bool ended = false;  // the worker said how its work ended, and waits to be let go
    int status = 0;      // as it said, or as waitpid gave it once it was reaped
    bool reaped = false;
    int waitStatus = 0;
};

void closeEnd(int& end) {
    if (end >= 0) {
        ::close(end);
        end = -1;
    }
}

// Blocks until the pipe's other end is closed (the parent let this worker go, or died).
void waitToBeLetGo(int lifeline) {
    for (;;) {
        pollfd watched{lifeline, POLLIN, 0};
        // A signal (a stop passed on, the parent's death) only wakes it: the pipe says when to go.
        if (::poll(&watched, 1, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        char byte = 0;
        const ssize_t got = ::read(lifeline, &byte, 1);
        if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
            return;
        }
    }
}

[[noreturn]] void runChild(int worker, int writeEnd, int lifeline, pid_t parent,
                           const std::vector<Worker>& earlier,
                           const std::function<int(int, WorkerLink&)>& work,
                           const std::function<void(int)>& leave) {
    // Not left working for nobody when the parent is killed (and not started if it already was).
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) {
        ::_exit(2);
    }
    // The earlier workers' ends would keep their pipes open after the parent's death: their lifelines would
    // never close, their reports never fail.
    for (const Worker& other : earlier) {
        ::close(other.pipe);
        ::close(other.lifeline);
    }
    // A report to a parent that is gone must fail with EPIPE, not end this worker before it cleans up.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);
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
        const std::string message = bytes::describeError(error);
        if (!link.failed(message)) {
            std::fprintf(stderr, "quillfen: worker %d: %s\n", worker, message.c_str());
        }
    } catch (...) {
        link.failed("worker " + std::to_string(worker) + " failed");
    }
    std::fflush(stdout);
    std::fflush(stderr);
    link.ended(status);
    waitToBeLetGo(lifeline);
    if (leave) {
        try {
            leave(worker);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "quillfen: worker %d: %s\n", worker, bytes::describeError(error).c_str());
        }
    }
    std::fflush(stderr);
    ::_exit(status);
}

void endAll(std::vector<Worker>& workers, int signal) {
    for (const Worker& worker : workers) {
        if (worker.pid > 0 && !worker.reaped) {
            ::kill(worker.pid, signal);
        }
    }
}

void reap(Worker& worker) {
    if (worker.reaped || worker.pid <= 0) {
        return;
    }
    while (::waitpid(worker.pid, &worker.waitStatus, 0) < 0 && errno == EINTR) {
    }
    worker.reaped = true;
}

WorkerOutcome outcomeOf(int index, const Worker& worker) {
    WorkerOutcome outcome;
    const int status = worker.waitStatus;
    const bool exited = worker.ended || WIFEXITED(status);
    const int code = worker.ended ? worker.status : WEXITSTATUS(status);
    if (exited && code == 0 && !worker.failing) {
        outcome.end = WorkerOutcome::End::Finished;
    } else if (exited && code == 1 && !worker.failing) {
        outcome.end = WorkerOutcome::End::Stopped;
    } else if (!worker.message.empty()) {
        outcome.message = worker.message;
    } else if (!exited && WIFSIGNALED(status)) {
        outcome.message =
            "worker " + std::to_string(index) + " was ended by signal " + std::to_string(WTERMSIG(status));
    } else {
        outcome.message = "worker " + std::to_string(index) + " ended with status " + std::to_string(code);
    }
    return outcome;
}

// Reads what one worker sent; returns the frames it reported done. Closes the pipe at its end, or once the
// worker has said how it ended (nothing follows then).
long long readReports(Worker& worker) {
    char bytes[4096];
    const ssize_t got = ::read(worker.pipe, bytes, sizeof bytes);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
        return 0;
    }
    if (got <= 0) {
        closeEnd(worker.pipe);
        // Gone without saying how it ended: dead, or about to be.
        reap(worker);
        return 0;
    }
    long long frames = 0;
    for (ssize_t at = 0; at < got; ++at) {
        const char byte = bytes[at];
        switch (worker.reading) {
            case Worker::Reading::Failure:
                if (byte == '\0') {
                    worker.reading = Worker::Reading::Marks;
                } else {
                    worker.message += byte;
                }
                break;
            case Worker::Reading::Status:
                worker.status = static_cast<unsigned char>(byte);
                worker.ended = true;
                worker.reading = Worker::Reading::Marks;
                closeEnd(worker.pipe);
                return frames;
            case Worker::Reading::Marks:
                if (byte == frameMark) {
                    ++frames;
                } else if (byte == failureMark) {
                    worker.failing = true;
                    worker.reading = Worker::Reading::Failure;
                } else if (byte == endMark) {
                    worker.reading = Worker::Reading::Status;
                }
                break;
        }
    }
    return frames;
}

}  // namespace

int WorkerLink::send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t written = ::write(fileDescriptor, bytes.data() + sent, bytes.size() - sent);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return written < 0 ? errno : EPIPE;
        }
        sent += static_cast<std::size_t>(written);
    }
    return 0;
}

void WorkerLink::frameDone() {
    if (const int error = send(std::string(1, frameMark)); error != 0) {
        throw std::runtime_error(std::string("cannot report to the export: ") + std::strerror(error));
    }
}

bool WorkerLink::failed(const std::string& message) {
    return send(failureMark + message + '\0') == 0;
}

bool WorkerLink::ended(int status) {
    return send(std::string{endMark, static_cast<char>(status & 0xff)}) == 0;
}

std::vector<WorkerOutcome> runWorkers(
    int count, const std::function<int(int worker, WorkerLink& link)>& work,
    const std::function<void(long long framesDone)>& progress, const volatile std::sig_atomic_t& stop,
    const std::function<void(const std::vector<WorkerOutcome>& outcomes)>& whileHeld,
    const std::function<void(int worker)>& leave) {
    std::vector<Worker> workers(static_cast<std::size_t>(count));
    const pid_t parent = ::getpid();
    // Lets every worker go, then waits for each to end.
    const auto letGo = [&] {
        for (Worker& worker : workers) {
            closeEnd(worker.pipe);
            closeEnd(worker.lifeline);
        }
        for (Worker& worker : workers) {
            reap(worker);
        }
    };
    // What is buffered would be written once by each copy.
    std::fflush(nullptr);
    for (int index = 0; index < count; ++index) {
        int ends[2];
        int lifeline[2];
        const bool piped = ::pipe2(ends, O_CLOEXEC) == 0;
        const bool lined = piped && ::pipe2(lifeline, O_CLOEXEC) == 0;
        const pid_t pid = lined ? ::fork() : -1;
        if (pid < 0) {
            const std::string reason = std::strerror(errno);
            if (piped) {
                ::close(ends[0]);
                ::close(ends[1]);
            }
            if (lined) {
                ::close(lifeline[0]);
                ::close(lifeline[1]);
            }
            endAll(workers, SIGKILL);
            letGo();
            throw std::runtime_error("cannot start a worker: " + reason);
        }
        if (pid == 0) {
            ::close(ends[0]);
            ::close(lifeline[1]);
            runChild(index, ends[1], lifeline[0], parent,
                     std::vector<Worker>(workers.begin(), workers.begin() + index), work, leave);
        }
        ::close(ends[1]);
        ::close(lifeline[0]);
        Worker& started = workers[static_cast<std::size_t>(index)];
        started.pid = pid;
        started.pipe = ends[0];
        started.lifeline = lifeline[1];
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
        for (int index = 0; index < count; ++index) {
            const Worker& worker = workers[static_cast<std::size_t>(index)];
            failing = failing || worker.failing ||
                      (worker.reaped && outcomeOf(index, worker).end == WorkerOutcome::End::Failed);
        }
        if (!stopSent && (stop != 0 || failing)) {
            for (const Worker& worker : workers) {
                // One that has ended its work holds its files for the parent: it is let go, not stopped.
                if (!worker.ended && !worker.reaped) {
                    ::kill(worker.pid, SIGTERM);
                }
            }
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
            if (const long long more = readReports(*owners[i]); more > 0) {
                framesDone += more;
                progress(framesDone);
            }
        }
    }
    std::vector<WorkerOutcome> outcomes;
    for (int index = 0; index < count; ++index) {
        outcomes.push_back(outcomeOf(index, workers[static_cast<std::size_t>(index)]));
    }
    try {
        if (whileHeld) {
            whileHeld(outcomes);
        }
    } catch (...) {
        letGo();
        throw;
    }
    letGo();
    return outcomes;
}
