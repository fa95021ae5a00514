#include "command_line.h"

#include <CLI/CLI.hpp>

CommandLine parseCommandLine(int argc, const char* const* argv) {
    CLI::App app(
        "quillfen: a real-time demo. Run it from the folder that holds its assets/ folder (or name that "
        "folder with --show).\n"
        "With no option it plays the show fullscreen with its music and ends by itself when the show is "
        "over\n"
        "(status 0); Escape or closing the window ends it early (status 1).",
        "quillfen");
    bool checkAssets = false;
    app.add_flag(
        "--check-assets", checkAssets,
        "Report what ./assets lacks or holds wrong (models, pack entries and their sizes, track files, "
        "the music), one line each; status 0 when all is there, 2 otherwise");
    std::string showFolder;
    app.add_option("--show", showFolder,
                   "Play (or, with --check-assets, check) the show whose files are in DIR/assets, as if "
                   "started in DIR: every path stays relative to it")
        ->type_name("DIR")
        ->check([](const std::string& folder) { return folder.empty() ? "an empty folder name" : ""; });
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
    if (checkAssets) {
        result.mode = CommandLine::Mode::CheckAssets;
    }
    result.showFolder = showFolder;
    return result;
}
