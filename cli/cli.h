// The one command-line shell of the project's programs, on CLI11: a program describes its arguments as a
// CLI::App (options, positional arguments, subcommands where it has more than one command, each with a
// description), and this unit parses them, lays out --help (help_layout.h) and turns failures into the
// project's error convention: "<program>: <message>", one line on standard error, with the file an error
// concerns after its message (bytes::describeError).
//
// Call order: build the CLI::App (its name is the program's, as in messages); then either runTool, for an
// author tool whose work runs in the app's or its subcommands' callbacks, or parseArguments, for a program
// that dispatches by itself afterwards (the player). The app and whatever its options write into belong to
// the caller and must outlive the call.
//
// runTool also gives every tool `--version`, which prints versionLine on standard output and does nothing
// else. The player parses its own --version (it names the show too) and builds its line on projectVersion.
//
// Exit statuses of runTool: 0 on success and for --help or --version (on standard output), once standard
// output is flushed and written; 2 for arguments it cannot use (a CLI11 error or a UsageError); 1 for any
// other failure of the work, a standard output that could not be written included.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

namespace cli {

// Arguments that cannot be used: a value out of range, a missing choice between options, a file name
// without the expected extension. Its message is one line and names the argument at fault.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The project's one version, "0.1.0": the one the top CMakeLists sets.
std::string projectVersion();

// What a tool's --version prints: "NAME VERSION", as `program` is named in its messages.
std::string versionLine(const std::string& program);

// A picture size "WIDTHxHEIGHT", two whole numbers from 1 on, given to `option` (which the messages
// name). Throws UsageError "OPTION 'TEXT': expected WIDTHxHEIGHT, for example 1920x1080" for any other
// text and "OPTION TEXT: the width and the height must be at least 1" for a zero or negative side.
std::pair<int, int> parseSize(const std::string& option, const std::string& text);

// Parses the arguments after argv[0] into `app`, running its callbacks; installs the project's help
// layout on `app` and its subcommands first. Returns false when --help (or -h) was given: app.help() is
// then the text to print. Throws UsageError for what CLI11 refuses (its message, naming the argument at
// fault, then " (see NAME --help)"), also for --help with arguments that mean nothing; lets every other
// exception of the callbacks through.
bool parseArguments(CLI::App& app, int argc, const char* const* argv);

// Throws UsageError "OUTPUT NAME is also an input; ..." when the output file `output` (the argument
// named `what`, "OUT.png") is the same file as one of `inputs`, by any path or link: writing it would
// replace the input before, or while, it is read. An output that does not exist yet is no input.
void refuseOutputAmongInputs(const std::string& what, const std::string& output,
                             const std::vector<std::string>& inputs);

// Flushes standard output, C's stream and C++'s, and throws std::runtime_error "cannot write standard output:
// <reason>" when some of what was written to it did not get out: a full disk or a closed pipe shows only
// here, so a program calls it before it ends with status 0.
void flushStandardOutput();

// A tool's whole main: parseArguments, the help on standard output, any failure as "NAME: message" on
// standard error. Returns the exit status (see above).
int runTool(CLI::App& app, int argc, const char* const* argv);

}  // namespace cli
