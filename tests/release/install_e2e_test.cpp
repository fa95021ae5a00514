// The installed form: the build installed with `cmake --install` into a prefix of the test's own, each file
// in its place, and the installed player run from a folder that holds no show, which must find the show
// installed beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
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
          "share/icons/hicolor/256x256/apps/quillfen.png", "share/man/man6/quillfen.6.gz",
          "share/man/man1/tracktool.1.gz", "share/doc/quillfen/copyright"}) {
        EXPECT_TRUE(fs::is_regular_file(prefix->path() / file)) << file;
    }
    // The stand-in show's maker is the tests' own.
    EXPECT_FALSE(fs::exists(prefix->path() / "bin/make_fixture_assets"));

    const std::string entry = readFile(prefix->path() / "share/applications/quillfen.desktop");
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u) << entry;
    EXPECT_NE(entry.find("\nExec=quillfen"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nIcon=quillfen\n"), std::string::npos) << entry;
    EXPECT_EQ(pngSize(readFile(prefix->path() / "share/icons/hicolor/256x256/apps/quillfen.png")),
              (std::pair<int, int>{256, 256}));

    const std::string page = testsupport::runCommand(
        "gzip -dc '" + (prefix->path() / "share/man/man6/quillfen.6.gz").string() + "'");
    EXPECT_NE(page.find(".TH QUILLFEN \"6\""), std::string::npos) << page.substr(0, 300);
    EXPECT_NE(page.find("quillfen " QUILLFEN_VERSION), std::string::npos) << page.substr(0, 300);
    EXPECT_NE(page.find("\\-\\-check\\-assets"), std::string::npos);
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
