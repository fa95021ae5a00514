// The shared shell of the author tools: runs a tool's command on its arguments and turns failures into the
// tools' error convention, "<tool>: <message>" on standard error with a non-zero exit status (2 for bad
// arguments, 1 for any other failure). Nothing is printed on success beyond what the command prints.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// Bad arguments: the tool exits with status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A picture size "WIDTHxHEIGHT" given to `option`, both positive; UsageError "bad OPTION 'TEXT', expected
// WIDTHxHEIGHT" otherwise.
std::pair<int, int> parseSize(const std::string& option, const std::string& text);

// Runs `command` on the arguments after the program name and returns main's exit status.
int runTool(const char* tool, int argc, char** argv,
            const std::function<void(const std::vector<std::string>& args)>& command);
