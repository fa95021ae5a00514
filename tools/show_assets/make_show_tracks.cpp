// make_show_tracks: the content build's step for the show's track files: the arrangement and the
// choreography it names compiled, checked against what the scenes read, into a group of the cache
// (group_folder.h) for the assembly; the same files, to the byte, that make_show_assets writes.
#include <string>

#include "arrangement_text.h"
#include "build_progress.h"
#include "cli.h"
#include "group_folder.h"
#include "scene_table.h"
#include "show_tracks.h"

namespace {

const char* const description =
    "Writes the show's sync track files, compiled from ARRANGEMENT and the choreography files it names\n"
    "(read from its folder), into GROUPDIR, a group of the content build's cache that assemble_show_assets\n"
    "reads, as make_show_assets writes them. GROUPDIR is replaced as a whole once it is complete; one line\n"
    "of progress goes to standard error.";

}  // namespace

int main(int argc, char** argv) {
    CLI::App app(description, "make_show_tracks");
    std::string arrangementFile;
    std::string out;
    app.add_option("ARRANGEMENT", arrangementFile)->required();
    app.add_option("GROUPDIR", out)->required();
    app.callback([&] {
        const BuildProgress progress(stderr);
        const auto [arrangement, timeline] =
            compileArrangementFile(arrangementFile, arrangementRules(sceneTable()));
        std::string line;
        writeGroup(out, [&](const std::filesystem::path& partial) {
            line = writeShowTracks(partial, arrangement, timeline, showContent(sceneTable()).tracks);
        });
        progress.line(line);
    });
    return cli::runTool(app, argc, argv);
}
