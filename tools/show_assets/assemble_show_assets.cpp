// assemble_show_assets: the last step of the content build's cached way: the show's assets folder put
// together from the groups the other steps made (show_assembly.h).
#include <string>
#include <vector>

#include "cli.h"
#include "show_assembly.h"

namespace {

const char* const description =
    "Writes the show's assets folder OUTDIR from the groups of the content build's cache, each GROUPDIR as\n"
    "make_scene_assets_NAME, make_show_tracks and make_show_music write them: every file of the groups as "
    "it\n"
    "is, and the pictures the scenes declare in the pack. The folder is the one make_show_assets writes\n"
    "from the same sources, byte for byte, and it replaces OUTDIR by the same rules: only once complete,\n"
    "and only what the build wrote there (OUTDIR/build-stamp.txt lists it with hashes); other files are\n"
    "left as they are and named on standard error. One line of progress goes to standard error.";

}  // namespace

// CLI11 writes the parsed arguments straight into these locals through references, so they must be
// declared before the callback is registered and stay alive until runTool returns.
int main(int argc, char** argv) {
    CLI::App app(description, "assemble_show_assets");
    AssemblySettings settings;
    std::string outDir;
    std::vector<std::string> groups;
    app.add_option("OUTDIR", outDir)->required();
    app.add_option("GROUPDIR", groups, "The groups of the cache, one or more")->required();
    // Registering runs nothing yet: CLI11 calls this while parsing, once both required positionals
    // are filled in, so a command line without a GROUPDIR never starts the assembly.
    app.callback([&] {
        // Copied here because CLI11 collects plain strings; the groups keep their command line
        // order.
        settings.groups.assign(groups.begin(), groups.end());
        assembleShowAssets(outDir, settings);
    });
    return cli::runTool(app, argc, argv);
}
