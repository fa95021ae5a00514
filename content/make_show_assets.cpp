// make_show_assets: writes the show's assets folder from the content sources.
#include <cstdio>
#include <string>
#include <vector>

#include "cli.h"
#include "show_assets.h"

namespace {

// Goes to standard output for --help alone. The errors thrown in run point to --help instead of
// repeating this text.
const char* const usage =
    "usage: make_show_assets (--score SCORE | --music FILE.ogg) ARRANGEMENT OUTDIR\n"
    "       make_show_assets --help\n"
    "\n"
    "Writes the show's assets folder OUTDIR from the content sources: every model the scenes load, "
    "assets.pack\n"
    "with every picture at its size (DXT1), the sync track files compiled from ARRANGEMENT and the\n"
    "choreography files it names (read from its folder), and the music (house99.ogg, or the name the\n"
    "arrangement's music line gives): SCORE compiled on ARRANGEMENT and synthesised, or FILE.ogg copied as\n"
    "it is. OUTDIR is replaced only once the new folder is\n"
    "complete, and only what the build wrote there (OUTDIR/build-stamp.txt lists it with hashes): other\n"
    "files, and its own changed since, are left as they are and named on standard error. One line of\n"
    "progress per group of files goes to standard error.\n";

// Fills a ShowSettings from the arguments and checks it before writeShowAssets runs, so a bad
// command line ends in a UsageError with nothing written.
void run(const std::vector<std::string>& args) {
    if (args.size() == 1 && args[0] == "--help") {
        std::fputs(usage, stdout);
        return;
    }
    ShowSettings settings;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // The value is taken whatever it looks like, even with a leading dash, and a repeated
        // option keeps its last value. As the final argument the option has no value, so it falls
        // through to the error below.
        if (args[i] == "--score" && i + 1 < args.size()) {
            settings.score = args[++i];
        } else if (args[i] == "--music" && i + 1 < args.size()) {
            settings.music = args[++i];
        } else if (!args[i].empty() && args[i][0] != '-') {
            positional.push_back(args[i]);
        } else {
            throw UsageError("unknown option '" + args[i] + "' (see make_show_assets --help)");
        }
    }
    // Equal emptiness means neither or both were given. An empty string as the value counts as not
    // given.
    if (settings.score.empty() == settings.music.empty()) {
        throw UsageError("expected one of --score SCORE and --music FILE.ogg (see make_show_assets --help)");
    }
    // Guards the two index accesses below.
    if (positional.size() != 2) {
        throw UsageError("expected ARRANGEMENT OUTDIR (see make_show_assets --help)");
    }
    settings.arrangement = positional[0];
    writeShowAssets(positional[1], settings);
}

}  // namespace

int main(int argc, char** argv) {
    return runTool("make_show_assets", argc, argv, run);
}
