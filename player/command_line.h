// The player's command line, parsed in this one place: with no arguments the player plays the show; every
// other way of running it is an option listed by --help.
//
// parseCommandLine only parses: it opens no file and starts nothing, so main can call it before SDL exists.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

// A command line that cannot be understood; main prints "quillfen: " and the message and ends with status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct CommandLine {
    enum class Mode {
        Play,         // no options: the fullscreen show
        CheckAssets,  // --check-assets: report what ./assets lacks, status 0 or 2
        Help,         // --help: print helpText on standard output, status 0
        Bench,        // --bench: time each scene's frames off screen against raw GL (bench.h)
    };
    Mode mode = Mode::Play;
    std::string helpText;
    // --render-scale, for the show and the benchmark: the scenes render at this times the drawable size
    // (0.25 to 1).
    double renderScale = 1.0;
    // --size WxH and --frames N, for the benchmark only.
    std::pair<int, int> benchSize{1920, 1080};
    int benchFrames = 60;
};

// Throws UsageError for an unknown option, a stray argument, two modes at once, a value out of its range or
// a benchmark option without --bench.
CommandLine parseCommandLine(int argc, const char* const* argv);
