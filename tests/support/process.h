// Runs a program as a child process for end-to-end tests: its standard output and error go to files that the
// test reads afterwards, so a chatty child can never block on a full pipe.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "temporary_folder.h"

namespace testsupport {

class Process {
  public:
    // Starts argv[0] (looked up on PATH) with argv, in `workingDirectory` (empty: the test's own), with the
    // test's environment with `environment` entries of the form "NAME=value" added or put in its place.
    Process(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {},
            const std::string& workingDirectory = "");
    ~Process();  // kills the child if it still runs
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return child; }
    bool running();
    // The exit status once the child ended within timeoutMs; -1 when it was still running (it is then
    // killed). A child killed by a signal gives 128 + the signal number.
    int wait(int timeoutMs);
    std::string standardOutput() const;
    std::string standardError() const;

  private:
    pid_t child = -1;
    int status = -1;
    TemporaryFolder output;  // holds the two files below
    std::string outPath;
    std::string errPath;
};

// Runs a shell command to its end and returns what it printed on standard output.
std::string runCommand(const std::string& command);

}  // namespace testsupport
