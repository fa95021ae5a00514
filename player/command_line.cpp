#include "command_line.h"

#include <CLI/CLI.hpp>

#include <cstdio>

CommandLine parseCommandLine(int argc, const char* const* argv) {
    CLI::App app(
        "quillfen: a real-time demo. Run it from the folder that holds its assets/ folder.\n"
        "With no option it plays the show fullscreen with its music and ends by itself when the show is "
        "over\n"
        "(status 0); Escape or closing the window ends it early (status 1).",
        "quillfen");
    bool checkAssets = false;
    app.add_flag(
        "--check-assets", checkAssets,
        "Report what ./assets lacks or holds wrong (models, pack entries and their sizes, track files, "
        "the music), one line each; status 0 when all is there, 2 otherwise");
    bool bench = false;
    app.add_flag("--bench", bench,
                 "Build the show off screen (no window), draw N frames of each scene spread over its time on "
                 "the \"scene\" track, timed against the same draws made with raw OpenGL, and print one "
                 "'bench scene=...' line per scene, then one of start-up time, first-frame delay and peak "
                 "memory");
    std::string size;
    app.add_option("--size", size,
                   "With --bench: the window size the frames stand for, WxH (default 1920x1080)");
    double renderScale = 1.0;
    app.add_option("--render-scale", renderScale,
                   "Render the scenes at S times the window size (0.25 to 1, default 1) and stretch the "
                   "picture over the window, for machines that cannot hold the frame budget at full size");
    int frames = 60;
    app.add_option("--frames", frames, "With --bench: frames drawn per scene (default 60)");
    app.footer("A failure prints 'quillfen: <message>' on standard error and ends with status 2.");

    CommandLine result;
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        result.mode = CommandLine::Mode::Help;
        result.helpText = app.help();
        return result;
    } catch (const CLI::ParseError& error) {
        throw UsageError(std::string(error.what()) + " (see quillfen --help)");
    }
    if (checkAssets && bench) {
        throw UsageError("--check-assets and --bench are two modes; give one (see quillfen --help)");
    }
    if (checkAssets) {
        result.mode = CommandLine::Mode::CheckAssets;
    }
    if (bench) {
        result.mode = CommandLine::Mode::Bench;
    }
    const auto given = [&app](const char* name) { return app.count(name) > 0; };
    if (!bench && (given("--size") || given("--frames"))) {
        throw UsageError(std::string(given("--size") ? "--size" : "--frames") +
                         " belongs to --bench (see quillfen --help)");
    }
    if (given("--render-scale") && checkAssets) {
        throw UsageError("--render-scale does not go with --check-assets (see quillfen --help)");
    }
    if (!(renderScale >= 0.25 && renderScale <= 1.0)) {
        throw UsageError("--render-scale must be between 0.25 and 1 (see quillfen --help)");
    }
    if (frames < 1) {
        throw UsageError("--frames must be at least 1 (see quillfen --help)");
    }
    if (given("--size")) {
        int width = 0;
        int height = 0;
        char separator = 0;
        char rest = 0;
        if (std::sscanf(size.c_str(), "%d%c%d%c", &width, &separator, &height, &rest) != 3 ||
            separator != 'x' || width < 1 || height < 1) {
            throw UsageError("--size wants WIDTHxHEIGHT, such as 1920x1080, not '" + size +
                             "' (see quillfen --help)");
        }
        result.benchSize = {width, height};
    }
    result.renderScale = renderScale;
    result.benchFrames = frames;
    return result;
}
