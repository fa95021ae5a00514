// The player's command line, parsed in this one place: with no arguments the player plays the show; every
// other way of running it is an option listed by --help.
//
// parseCommandLine only parses: it opens no file and starts nothing, so main can call it before SDL exists.
// It checks everything that can be checked without the assets: the export modes' sizes, rates, times and
// file extensions (export.h checks the rest: a path that cannot be written, a --from past the show's end).
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "cli.h"
#include "display.h"
#include "export_settings.h"
#include "render_scale.h"

// The largest frame the export modes make (8K UHD).
inline constexpr int largestExportWidth = 7680;
inline constexpr int largestExportHeight = 4320;

struct CommandLine {
    enum class Mode {
        Play,         // no options: the fullscreen show
        Edit,         // --edit: the show in a window, with the transport, the overlay and reloads (edit.h)
        CheckAssets,  // --check-assets: report what ./assets lacks, status 0 or 2
        Help,         // --help: print helpText on standard output, status 0
        Version,      // --version: print the version and the show's build (version.h), status 0
        Capture,      // --capture FILE: a video file of the show (exportSettings)
        Frames,       // --frames DIR: numbered PNG files of the show (exportSettings)
        Shot,         // --shot SECONDS FILE.png: one picture of the show (exportSettings)
        Bench,        // --bench: time each scene's frames off screen against raw GL (bench.h)
        Join,         // --join FILE PARTS...: the parts of an export (--capture --part) as one video
    };
    Mode mode = Mode::Play;
    std::string helpText;
    // For the three export modes; the defaults are those of a bare --capture.
    ExportSettings exportSettings;
    // --render-scale, for the show, the edit mode and the benchmark: the scenes render at this times the
    // drawable size (0.25 to 1), or at the scale that fits the machine ("auto").
    RenderScale renderScale;
    // --size WxH and --frames N with --bench (--size is shared with the export modes, --frames there names
    // the folder of the frames).
    std::pair<int, int> benchSize = orvo::showFrameSize;
    int benchFrames = 60;
    // --window WxH, with the show or --edit: a resizable desktop window of that size instead of the
    // fullscreen one; with --edit alone, 1280x720. Empty for the fullscreen show.
    std::optional<std::pair<int, int>> window;
    // --from POSITION with --edit, as written: seconds, BAR:BEAT or a section's name, read once the show's
    // sections are known (transport.h). Empty: the start.
    std::string editFrom;
    // --source DIR with --edit: the folder laid out like content/ (choreography/, music/) whose files the
    // edit mode watches; empty: the content/ folder of the checkout the player was built from.
    std::string sourceFolder;
    // --silent, with the show or --edit: no sound device is opened; the music plays to nothing at its real
    // pace (SDL's dummy audio driver), so its clock runs as with sound.
    bool silent = false;
    // --show DIR, with either mode: the folder that holds the show's assets/ folder, which main makes the
    // working directory before anything else; empty: the working directory as started.
    std::string showFolder;
};

// Throws cli::UsageError (one line that names the option at fault and ends "(see quillfen --help)"; main
// prints "quillfen: " and the message and ends with status 2) for an unknown option, a stray argument, two
// modes at once, an option of a mode given without it, or a value out of range.
CommandLine parseCommandLine(int argc, const char* const* argv);
