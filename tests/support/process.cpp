/*
 * Starts a child with fork and exec, then follows it by polling waitpid. The constructor prepares
 * the arguments and environment before forking; afterwards running, wait and the destructor share
 * `status`, where -1 means that the child has not been reaped yet.
 */
#include "process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "file_bytes.h"

extern char** environ;

namespace testsupport {

namespace {

// An exit code of 3 gives 3; death by SIGKILL, signal 9, gives 137.
int decodeStatus(int raw) {
    if (WIFEXITED(raw)) {
        return WEXITSTATUS(raw);
    }
    return WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : -1;
}

}  // namespace

Process::Process(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                 const std::string& workingDirectory)
    : output("process"), outPath(output.file("out")), errPath(output.file("err")) {
    // There before the child runs, so that the output of a child that never started reads as empty.
    bytes::writeFile(outPath, {});
    bytes::writeFile(errPath, {});
    std::vector<std::string> envStrings;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        envStrings.emplace_back(*entry);
    }
    // A name given here replaces the test's own entry: getenv takes the first match, so an appended duplicate
    // would be ignored.
    for (const auto& entry : environment) {
        // The name keeps its '=', so "PATH=/bin" replaces "PATH=..." but not "PATHEXT=...". Each
        // entry must therefore contain a '='.
        const std::string name = entry.substr(0, entry.find('=') + 1);
        std::erase_if(envStrings, [&](const std::string& inherited) { return inherited.starts_with(name); });
        envStrings.push_back(entry);
    }
    // These pointers lead into envStrings, which must not change from here until exec.
    std::vector<char*> envp;
    for (auto& entry : envStrings) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& arg : args) {
        argp.push_back(arg.data());
    }
    argp.push_back(nullptr);

    // fork rather than posix_spawn: the child has to change directory before exec.
    child = fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_TRUNC);
        const int err = open(errPath.c_str(), O_WRONLY | O_TRUNC);
        const int nothing = open("/dev/null", O_RDONLY);
        dup2(nothing, 0);
        dup2(out, 1);
        dup2(err, 2);
        // The output files are already open, so the change of directory does not affect them.
        // _exit leaves without running the test process's exit handlers or flushing its copied
        // stdio buffers.
        if (!workingDirectory.empty() && chdir(workingDirectory.c_str()) != 0) {
            _exit(126);
        }
        execvpe(argp[0], argp.data(), envp.data());
        // Reached only when exec failed.
        _exit(127);
    }
}

Process::~Process() {
    if (running()) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
}

bool Process::running() {
    // Once reaped, the pid may belong to another process, so it must not be waited for or killed
    // again.
    if (status != -1) {
        return false;
    }
    int raw = 0;
    if (waitpid(child, &raw, WNOHANG) == child) {
        status = decodeStatus(raw);
        return false;
    }
    return true;
}

// Polls every 10 ms, looking at the child before the clock, so a timeout of 0 still notices one
// that has ended. After a timeout `status` holds the decoded end of the killed child, so a second
// call returns that, usually 137, instead of -1.
int Process::wait(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (running()) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            int raw = 0;
            waitpid(child, &raw, 0);
            status = decodeStatus(raw);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status;
}

std::string Process::standardOutput() const {
    return bytes::readText(outPath);
}
std::string Process::standardError() const {
    return bytes::readText(errPath);
}

// Gives an empty string when the pipe cannot be opened; the command's exit status is dropped.
std::string runCommand(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    char buffer[4096];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        output.append(buffer, count);
    }
    pclose(pipe);
    return output;
}

}  // namespace testsupport
