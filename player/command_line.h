// The player's command line, parsed in this one place: with no arguments the player plays the show; every
// other way of running it is an option listed by --help.
//
// parseCommandLine only parses: it opens no file and starts nothing, so main can call it before SDL exists.
#pragma once

#include <stdexcept>
#include <string>

// A command line that cannot be understood; main prints "quillfen: " and the message and ends with status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct CommandLine {
    enum class Mode {
        Play,         // no options: the fullscreen show
        CheckAssets,  // --check-assets: report what ./assets lacks, status 0 or 2
        Help,         // --help: print helpText on standard output, status 0
    };
    Mode mode = Mode::Play;
    std::string helpText;
    // --show DIR, with either mode: the folder that holds the show's assets/ folder, which main makes the
    // working directory before anything else; empty: the working directory as started.
    std::string showFolder;
};

// Throws UsageError for an unknown option, a stray argument or two modes at once.
CommandLine parseCommandLine(int argc, const char* const* argv);
