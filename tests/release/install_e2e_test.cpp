// The installed form: the build installed with `cmake --install` into a prefix of the test's own, each file
// in its place, and the installed player run from a folder that holds no show, which must find the show
// installed beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include "process.h"
#include "temporary_folder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Process;
using testsupport::TemporaryFolder;

std::string readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A PNG's width and height from its IHDR chunk, which always comes first; {0, 0} for anything else.
std::pair<int, int> pngSize(const std::string& bytes) {
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
        bytes.compare(12, 4, "IHDR") != 0) {
        return {0, 0};
    }
    const auto number = [&](std::size_t at) {
        int value = 0;
        for (std::size_t i = at; i < at + 4; ++i) {
            value = value * 256 + static_cast<unsigned char>(bytes[i]);
        }
        return value;
    };
    return {number(16), number(20)};
}

class Installed : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        prefix = new TemporaryFolder("install");
        Process install(
            {QUILLFEN_CMAKE, "--install", QUILLFEN_BINARY_DIR, "--prefix", prefix->path().string()});
        installStatus = install.wait(300000);
        installError = install.standardError();
    }
    static void TearDownTestSuite() {
        delete prefix;
        prefix = nullptr;
    }
    void SetUp() override { ASSERT_EQ(installStatus, 0) << installError; }

    // The installed player, run in a folder of its own that holds no show.
    static std::unique_ptr<Process> runPlayer(const std::vector<std::string>& arguments,
                                              const std::string& folder) {
        std::vector<std::string> argv{(prefix->path() / "bin/quillfen").string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        auto player = std::make_unique<Process>(argv, std::vector<std::string>{}, folder);
        return player;
    }

    static inline TemporaryFolder* prefix = nullptr;
    static inline int installStatus = -1;
    static inline std::string installError;
};

TEST_F(Installed, EveryFileIsInItsPlace) {
    for (const char* file :
         {"bin/quillfen", "bin/make_show_assets", "bin/tracktool", "bin/packtool", "bin/scoretool",
          "bin/modelsheet", "bin/musicpicture", "share/quillfen/assets/assets.pack",
          "share/quillfen/assets/build-stamp.txt", "share/applications/quillfen.desktop",
          "share/metainfo/org.example.quillfen.metainfo.xml", "share/man/man6/quillfen.6.gz",
          "share/man/man1/tracktool.1.gz", "share/doc/quillfen/copyright", "share/doc/quillfen/changelog.gz",
          "share/doc/quillfen-data/copyright", "share/doc/quillfen-data/changelog.gz",
          "share/doc/quillfen/examples/house99.score", "share/doc/quillfen/examples/arrangement.txt"}) {
        EXPECT_TRUE(fs::is_regular_file(prefix->path() / file)) << file;
    }
    // The stand-in show's maker is the tests' own; the build folder's note of its sources is no installed
    // program's.
    EXPECT_FALSE(fs::exists(prefix->path() / "bin/make_fixture_assets"));
    EXPECT_FALSE(fs::exists(prefix->path() / "bin/content-sources.txt"));

    const std::string entry = readFile(prefix->path() / "share/applications/quillfen.desktop");
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u) << entry;
    EXPECT_NE(entry.find("\nExec=quillfen"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nIcon=quillfen\n"), std::string::npos) << entry;
    // An icon drawn for each size of the theme, each a picture of its own rather than one scaled.
    std::set<std::string> pictures;
    for (const int size : {16, 32, 48, 64, 128, 256, 512}) {
        const std::string side = std::to_string(size);
        const std::string icon =
            readFile(prefix->path() / ("share/icons/hicolor/" + side + "x" + side + "/apps/quillfen.png"));
        EXPECT_EQ(pngSize(icon), (std::pair<int, int>{size, size})) << size;
        pictures.insert(icon);
    }
    EXPECT_EQ(pictures.size(), 7u);

    // Debian's machine-readable copyright: the code under MIT (Expat), the show under CC BY 4.0, each
    // licence's whole text as the LICENSE file holds it.
    const std::string copyright = readFile(prefix->path() / "share/doc/quillfen/copyright");
    EXPECT_EQ(
        copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0),
        0u);
    for (const char* part : {"\nFiles: *\n", "\nLicense: Expat\n", "\nLicense: CC-BY-4.0\n",
                             "\n Permission is hereby granted, free of charge,",
                             "\n Creative Commons may be contacted at creativecommons.org.\n"}) {
        EXPECT_NE(copyright.find(part), std::string::npos) << part;
    }
    EXPECT_EQ(copyright.find("no licence"), std::string::npos);
    EXPECT_EQ(readFile(prefix->path() / "share/doc/quillfen-data/copyright"), copyright);

    const std::string changelog = testsupport::runCommand(
        "gzip -dc '" + (prefix->path() / "share/doc/quillfen/changelog.gz").string() + "'");
    EXPECT_EQ(changelog.rfind("quillfen (" QUILLFEN_VERSION ") unstable; urgency=medium\n", 0), 0u)
        << changelog;

    // The manual page for the installed program: its sections, no figure of the machine it was made on.
    const std::string page = testsupport::runCommand(
        "gzip -dc '" + (prefix->path() / "share/man/man6/quillfen.6.gz").string() + "'");
    EXPECT_NE(page.find(".TH QUILLFEN \"6\" \"December 2026\""), std::string::npos) << page.substr(0, 300);
    EXPECT_NE(page.find("quillfen " QUILLFEN_VERSION), std::string::npos) << page.substr(0, 300);
    EXPECT_NE(page.find("\\-\\-check\\-assets"), std::string::npos);
    for (const char* section :
         {".SH \"EXIT STATUS\"", ".SH ENVIRONMENT", ".SH FILES", "/usr/share/quillfen/assets/"}) {
        EXPECT_NE(page.find(section), std::string::npos) << section;
    }
    for (const char* wrong : {"(here ", "Run it from the folder"}) {
        EXPECT_EQ(page.find(wrong), std::string::npos) << wrong;
    }
}

// Started from an install, the edit mode has no sources of a checkout to watch, and says so in one line
// before anything else (here nothing else: there is no display).
TEST_F(Installed, TheEditModeSaysItHasNoSources) {
    TemporaryFolder elsewhere("elsewhere");
    std::vector<std::string> argv{(prefix->path() / "bin/quillfen").string(), "--edit"};
    Process edit(argv, {"SDL_VIDEODRIVER=nosuchdriver", "QUILLFEN_MESSAGE_BOX=off"},
                 elsewhere.path().string());
    EXPECT_EQ(edit.wait(60000), 2) << edit.standardError();
    const std::string said = edit.standardOutput();
    EXPECT_EQ(said.rfind("edit: no sources: ", 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

    // The build folder's player names the checkout's content/ it was built from.
    Process built({std::string(QUILLFEN_BINARY_DIR) + "/quillfen", "--edit"},
                  {"SDL_VIDEODRIVER=nosuchdriver", "QUILLFEN_MESSAGE_BOX=off"}, QUILLFEN_BINARY_DIR);
    EXPECT_EQ(built.wait(60000), 2) << built.standardError();
    EXPECT_EQ(built.standardOutput(), "edit: sources in " QUILLFEN_SOURCE_DIR "/content\n");
}

TEST_F(Installed, ThePlayerFindsTheInstalledShowFromAFolderWithoutOne) {
    TemporaryFolder elsewhere("elsewhere");
    auto check = runPlayer({"--check-assets"}, elsewhere.path().string());
    EXPECT_EQ(check->wait(60000), 0) << check->standardOutput() << check->standardError();
    EXPECT_EQ(check->standardOutput().rfind("assets: complete", 0), 0u) << check->standardOutput();

    auto version = runPlayer({"--version"}, elsewhere.path().string());
    EXPECT_EQ(version->wait(60000), 0) << version->standardError();
    const std::string show = fs::canonical(prefix->path() / "share/quillfen").string();
    EXPECT_TRUE(std::regex_match(
        version->standardOutput(),
        std::regex("quillfen " QUILLFEN_VERSION "\nshow " + show + ": build [0-9a-f]{12}\n")))
        << version->standardOutput();
}

TEST_F(Installed, AShowInTheWorkingDirectoryOrNamedByShowComesFirst) {
    TemporaryFolder mine("mine");
    fs::create_directories(mine.path() / "assets");
    auto here = runPlayer({"--version"}, mine.path().string());
    EXPECT_EQ(here->wait(60000), 0) << here->standardError();
    EXPECT_EQ(here->standardOutput(), "quillfen " QUILLFEN_VERSION "\nshow " +
                                          fs::canonical(mine.path()).string() + ": no build stamp\n");

    TemporaryFolder elsewhere("elsewhere");
    auto named = runPlayer({"--show", mine.path().string(), "--check-assets"}, elsewhere.path().string());
    EXPECT_EQ(named->wait(60000), 2) << named->standardError();
    EXPECT_NE(named->standardOutput().find("problem"), std::string::npos) << named->standardOutput();
}

}  // namespace
