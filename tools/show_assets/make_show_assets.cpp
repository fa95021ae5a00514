// make_show_assets: writes the show's assets folder from the content sources.
#include <string>

#include "cli.h"
#include "show_assets.h"

namespace {

const char* const description =
    "Writes the show's assets folder OUTDIR from the content sources: every model the scenes load, the pack\n"
    "with every picture at its size (DXT1), the sync track files compiled from ARRANGEMENT and the\n"
    "choreography files it names (read from its folder), and the music under the player's name for it (or\n"
    "the name the arrangement's music line gives, with a manifest that says so): SCORE compiled on\n"
    "ARRANGEMENT and synthesised, or FILE.ogg copied as it is. OUTDIR is replaced only once the new folder\n"
    "is complete, and only what the build wrote there (OUTDIR/build-stamp.txt lists it with hashes): other\n"
    "files, and its own changed since, are left as they are and named on standard error. One line of\n"
    "progress per group of files goes to standard error.";

}  // namespace

// Options are bound directly to the fields of settings, and only OUTDIR is kept apart, because
// writeShowAssets takes it as its own argument.
int main(int argc, char** argv) {
    CLI::App app(description, "make_show_assets");
    ShowSettings settings;
    std::string outDir;
    // An option group that takes exactly one of its options: CLI11 refuses none and both.
    CLI::Option_group* music = app.add_option_group("Music", "Where the show's music comes from, one of:");
    // Whichever of the two music options is absent leaves its field as ShowSettings initialised
    // it.
    music->add_option("--score", settings.score, "The score to compile on ARRANGEMENT and synthesise")
        ->type_name("SCORE");
    music->add_option("--music", settings.music, "A finished Ogg Vorbis file to copy as it is")
        ->type_name("FILE.ogg");
    // Counts within this group only, so the positionals below do not affect it.
    music->require_option(1);
    // CLI11 fills positionals in the order they are added, so swapping these two lines would swap
    // the meaning of the arguments on the command line.
    app.add_option("ARRANGEMENT", settings.arrangement)->required();
    app.add_option("OUTDIR", outDir)->required();
    // Runs during parsing, after the checks on required options, so a wrong command line fails
    // before anything is written.
    app.callback([&] { writeShowAssets(outDir, settings); });
    return cli::runTool(app, argc, argv);
}
