// The show's layout: the default names, a manifest that names the music, read or refused by line, and which
// folder the player takes for the show.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "fifo_wait.h"
#include "show_layout.h"
#include "temporary_folder.h"

namespace {

class ShowLayoutTest : public testsupport::ScratchDirectoryTest {};

TEST_F(ShowLayoutTest, WithoutAManifestTheShowHasItsDefaultNames) {
    const ShowLayout layout = readShowLayout();
    EXPECT_EQ(layout.trackBase(), "assets/sync");
    EXPECT_EQ(layout.pack(), "assets/assets.pack");
    EXPECT_EQ(layout.music(), "assets/house99.ogg");
    EXPECT_EQ(layout.model("beer.glb"), "assets/beer.glb");
}

TEST_F(ShowLayoutTest, TheManifestNamesTheMusicInsideTheAssetsFolder) {
    std::filesystem::create_directories("show/assets");
    std::ofstream("show/assets/show.txt") << showManifestText("song.ogg");
    EXPECT_EQ(readShowLayout("show/assets").music(), "show/assets/song.ogg");

    struct Case {
        const char* manifest;
        const char* error;  // empty: accepted
    };
    for (const Case c : {
             Case{"# only a comment\n\n", ""},
             Case{"music a.ogg # the song\r\n", ""},
             Case{"music ../../etc/passwd.ogg\n",
                  "show/assets/show.txt:1: bad music file name '../../etc/passwd.ogg'"},
             Case{"\nmusic /tmp/x.ogg\n", "show/assets/show.txt:2: bad music file name '/tmp/x.ogg'"},
             Case{"music .ogg\n", "show/assets/show.txt:1: bad music file name '.ogg'"},
             Case{"music song.wav\n", "show/assets/show.txt:1: bad music file name 'song.wav'"},
             Case{"music a.ogg b.ogg\n", "show/assets/show.txt:1: expected music FILE.ogg"},
             Case{"tempo 120\n", "show/assets/show.txt:1: unknown key 'tempo' (music)"},
         }) {
        std::ofstream("show/assets/show.txt", std::ios::trunc) << c.manifest;
        if (std::string(c.error).empty()) {
            EXPECT_NO_THROW(readShowLayout("show/assets")) << c.manifest;
            continue;
        }
        try {
            readShowLayout("show/assets");
            ADD_FAILURE() << "accepted " << c.manifest;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()).rfind(c.error, 0), 0u) << error.what();
        }
    }
    EXPECT_THROW(showManifestText("sub/song.ogg"), std::invalid_argument);
}

// A manifest that is a FIFO would hold the player before its first frame until something wrote to it; one
// linked to a device would fill the memory. Both are refused at once, naming the file.
TEST_F(ShowLayoutTest, AManifestThatIsNoRegularFileIsRefusedWithoutWaiting) {
    const struct {
        const char* folder;
        const char* error;
    } cases[] = {
        {"fifo/assets", "cannot read fifo/assets/show.txt: not a regular file"},
        {"zero/assets", "cannot read zero/assets/show.txt: not a regular file"},
    };
    std::filesystem::create_directories("fifo/assets");
    testsupport::makeFifo("fifo/assets/show.txt");
    std::filesystem::create_directories("zero/assets");
    std::filesystem::create_symlink("/dev/zero", "zero/assets/show.txt");
    for (const auto& c : cases) {
        const testsupport::FifoCallOutcome outcome =
            testsupport::callBesideFifo("fifo/assets/show.txt", [&] { readShowLayout(c.folder); });
        EXPECT_TRUE(outcome.returnedInTime) << c.folder << ": the read waited";
        EXPECT_EQ(outcome.error, c.error) << c.folder;
    }
}

TEST_F(ShowLayoutTest, TheShowIsTheWorkingDirectorysThenTheInstalledOneAndShowWinsOverBoth) {
    namespace fs = std::filesystem;
    // An installed prefix with its show, one without, and working directories with and without a show.
    for (const char* folder :
         {"prefix/bin", "prefix/share/quillfen/assets", "bare/bin", "here/assets", "empty", "plain"}) {
        fs::create_directories(folder);
    }
    std::ofstream("plain/assets") << "a file, not a show's folder";
    const fs::path installedPlayer = directory / "prefix/bin/quillfen";
    const std::string installed = (directory / "prefix/share/quillfen").string();

    struct Case {
        const char* show;  // --show, empty when not given
        const char* workingDirectory;
        fs::path executable;
        std::string expected;  // empty: the working directory
    };
    for (const Case& c : {
             Case{"", "here", installedPlayer, ""},
             Case{"", "empty", installedPlayer, installed},
             Case{"", "plain", installedPlayer, installed},
             Case{"", "empty", directory / "bare/bin/quillfen", ""},
             Case{"", "empty", fs::path(), ""},
             Case{"mine", "here", installedPlayer, "mine"},
             Case{"mine", "empty", installedPlayer, "mine"},
         }) {
        EXPECT_EQ(findShowFolder(c.show, c.workingDirectory, c.executable), c.expected)
            << "--show '" << c.show << "' in " << c.workingDirectory << " by " << c.executable;
    }
}

// A build folder's programs find the sources named beside them; an installed one, with no such file beside
// it, has none.
TEST_F(ShowLayoutTest, ContentSourcesAreTheOnesNamedBesideTheProgram) {
    namespace fs = std::filesystem;
    fs::create_directories("build");
    fs::create_directories("prefix/bin");
    std::ofstream(fs::path("build") / contentSourcesFileName) << "/checkout/content\n";
    EXPECT_EQ(findContentSources(directory / "build/quillfen"), "/checkout/content");
    EXPECT_EQ(findContentSources(directory / "prefix/bin/quillfen"), "");
    EXPECT_EQ(findContentSources(fs::path()), "");
}

}  // namespace
