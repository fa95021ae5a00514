// make_show_assets: writes the show's assets folder from the content sources.
#include <cstdio>
#include <string>
#include <vector>

#include "cli.h"
#include "show_assets.h"

namespace {

const char* const usage =
    "usage: make_show_assets ARRANGEMENT OUTDIR\n"
    "       make_show_assets --help\n"
    "\n"
    "Writes the show's assets folder OUTDIR from the content sources: every model the scenes load, "
    "assets.pack\n"
    "with every picture at its size (DXT1), the sync track files compiled from ARRANGEMENT and the\n"
    "choreography files it names (read from its folder), and house99.ogg. OUTDIR is replaced only once the\n"
    "new folder is complete. One line of progress per group of files goes to standard error.\n";

void run(const std::vector<std::string>& args) {
    if (args.size() == 1 && args[0] == "--help") {
        std::fputs(usage, stdout);
        return;
    }
    if (args.size() != 2 || args[0].empty() || args[0][0] == '-' || args[1].empty() || args[1][0] == '-') {
        throw UsageError("expected ARRANGEMENT OUTDIR (see make_show_assets --help)");
    }
    ShowSettings settings;
    settings.arrangement = args[0];
    writeShowAssets(args[1], settings);
}

}  // namespace

int main(int argc, char** argv) {
    return runTool("make_show_assets", argc, argv, run);
}
