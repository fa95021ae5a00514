// make_show_music: the content build's step for the show's music: the score compiled on the arrangement's
// sections and synthesised (or a finished Ogg file copied), written with the manifest into a group of the
// cache (group_folder.h) for the assembly, the same files that make_show_assets writes for them. It links
// the synthesiser and the texts and no scene, so that only a change to them, the score or the arrangement
// makes the music again.
#include <string>

#include "arrangement_text.h"
#include "build_progress.h"
#include "cli.h"
#include "file_bytes.h"
#include "group_folder.h"
#include "score_text.h"
#include "show_music.h"
#include "show_music_files.h"

namespace {

const char* const description =
    "Writes the show's music into GROUPDIR, a group of the content build's cache that assemble_show_assets\n"
    "reads, under the name ARRANGEMENT gives it (with the manifest that says so): SCORE compiled on the\n"
    "sections of ARRANGEMENT, synthesised to the show's end and a second after, mastered and encoded, or\n"
    "FILE.ogg copied as it is, as make_show_assets does. GROUPDIR is replaced as a whole once it is\n"
    "complete; one line of progress goes to standard error.";

}  // namespace

int main(int argc, char** argv) {
    CLI::App app(description, "make_show_music");
    std::string score;
    std::string copied;
    std::string arrangementFile;
    std::string out;
    // An option group that takes exactly one of its options: CLI11 refuses none and both.
    CLI::Option_group* music = app.add_option_group("Music", "Where the show's music comes from, one of:");
    music->add_option("--score", score, "The score to compile on ARRANGEMENT and synthesise")
        ->type_name("SCORE");
    music->add_option("--music", copied, "A finished Ogg Vorbis file to copy as it is")
        ->type_name("FILE.ogg");
    music->require_option(1);
    app.add_option("ARRANGEMENT", arrangementFile)->required();
    app.add_option("GROUPDIR", out)->required();
    app.callback([&] {
        const BuildProgress progress(stderr);
        const Arrangement arrangement =
            parseArrangement(bytes::readText(arrangementFile, bytes::arrangementLimit), arrangementFile);
        MusicSource source;
        source.copied = copied;
        source.tailSeconds = showMusicTailSeconds;
        if (!score.empty()) {
            source.notes =
                compileScore(parseScore(bytes::readText(score, bytes::scoreLimit), score), arrangement);
        }
        std::string line;
        writeGroup(out, [&](const std::filesystem::path& partial) {
            line = writeMusicFiles(partial, arrangement, source);
        });
        progress.line(line);
    });
    return cli::runTool(app, argc, argv);
}
