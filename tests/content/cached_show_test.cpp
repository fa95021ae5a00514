// The content build's cached way (content/CMakeLists.txt), run as the build runs it: each step's program
// into its group of a cache, then the assembly. Its folder is the whole-show build's to the byte (every file,
// the stamp among them), after a clean build and after each kind of change remade through only the steps
// that change concerns; and the assembly refuses groups that do not make a whole show, with the old folder
// left as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "group_folder.h"
#include "process.h"
#include "show_assembly.h"
#include "show_assets.h"
#include "temporary_folder.h"

namespace {

namespace fs = std::filesystem;

const fs::path toolFolder = SHOW_ASSETS_TOOL_DIR;

std::vector<std::string> sceneFolders() {
    std::istringstream words(SCENE_MAKER_FOLDERS);
    std::vector<std::string> names;
    for (std::string name; words >> name;) {
        names.push_back(name);
    }
    return names;
}

struct Step {
    std::string tool;
    std::vector<std::string> args;
};

// Runs the steps side by side, as the build may, each to its end.
void runSteps(const std::vector<Step>& steps) {
    std::vector<std::unique_ptr<testsupport::Process>> running;
    for (const Step& step : steps) {
        std::vector<std::string> argv = {(toolFolder / step.tool).string()};
        argv.insert(argv.end(), step.args.begin(), step.args.end());
        running.push_back(std::make_unique<testsupport::Process>(argv));
    }
    for (auto& process : running) {
        EXPECT_EQ(process->wait(120000), 0) << process->standardError();
    }
}

std::map<std::string, std::vector<std::uint8_t>> filesIn(const fs::path& folder) {
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        files[entry.path().filename().string()] = bytes::readFile(entry.path().string());
    }
    return files;
}

void writeText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A show of two bars on a score of its own: short enough to synthesise in a moment, and keying a track
// so that its choreography is more than the scene track.
void writeShortShow() {
    fs::create_directories("source");
    writeText("source/arrangement.txt", "opening 1 4 opening.timeline\ntitle 1 5 -\n");
    writeText("source/opening.timeline", "track camera_pos_x\n0 1 linear\n0:2:0 2 linear\n");
    writeText("source/short.score",
              "pattern kick kick 1\n  x... x... x... x...\n"
              "section opening\n  kick\nsection title\n  kick @0.5\n");
}

class CachedShow : public testsupport::ScratchDirectoryTest {};

// Each change is made to the sources, then only the steps it concerns run (as the build's rules run them)
// before the assembly, into the folder the earlier builds left; the whole-show build of the same sources
// writes a fresh folder beside it. An author's file dropped into the cached folder stays, outside the
// comparison, and the build's own files are still the same bytes.
TEST_F(CachedShow, EachChangeRemadeThroughItsStepsGivesTheWholeBuildsFolder) {
    writeShortShow();
    const std::vector<std::string> folders = sceneFolders();
    ASSERT_FALSE(folders.empty());
    std::vector<std::string> groups;
    for (const std::string& name : folders) {
        groups.push_back("cache/scenes/" + name);
    }
    groups.insert(groups.end(), {"cache/tracks", "cache/music"});

    const Step tracks = {"make_show_tracks", {"source/arrangement.txt", "cache/tracks"}};
    const Step music = {"make_show_music",
                        {"--score", "source/short.score", "source/arrangement.txt", "cache/music"}};
    std::vector<Step> everyStep = {tracks, music};
    for (const std::string& name : folders) {
        everyStep.push_back({"make_scene_assets_" + name, {"cache/scenes/" + name}});
    }
    Step assembly = {"assemble_show_assets", {"cached/assets"}};
    assembly.args.insert(assembly.args.end(), groups.begin(), groups.end());

    const struct {
        const char* change;
        const char* file;  // in source/, where `from` becomes `to`
        const char* from;
        const char* to;
        std::vector<Step> steps;
        bool authorsFile;
    } changes[] = {
        {"a clean build", nullptr, "", "", everyStep, false},
        {"a key moved", "opening.timeline", "0:2:0 2", "0:3:0 3", {tracks}, false},
        {"a velocity in the score", "short.score", "kick @0.5", "kick @0.8", {music}, false},
        {"the music named",
         "arrangement.txt",
         "title 1 5 -\n",
         "title 1 5 -\nmusic our_song.ogg\n",
         {tracks, music},
         true},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.change);
        if (c.file != nullptr) {
            const fs::path file = fs::path("source") / c.file;
            std::string text = bytes::readText(file.string());
            ASSERT_NE(text.find(c.from), std::string::npos);
            writeText(file, text.replace(text.find(c.from), std::string(c.from).size(), c.to));
        }
        if (c.authorsFile) {
            writeText("cached/assets/mine.txt", "the author's");
        }
        runSteps(c.steps);
        runSteps({assembly});

        fs::remove_all("whole");
        ShowSettings settings;
        settings.arrangement = "source/arrangement.txt";
        settings.score = "source/short.score";
        settings.progress = nullptr;
        writeShowAssets("whole/assets", settings);

        auto cached = filesIn("cached/assets");
        const auto whole = filesIn("whole/assets");
        if (c.authorsFile) {
            EXPECT_EQ(cached.erase("mine.txt"), 1u);
        }
        ASSERT_EQ(cached.size(), whole.size());
        for (const auto& [name, content] : whole) {
            ASSERT_EQ(cached.count(name), 1u) << name;
            EXPECT_TRUE(cached.at(name) == content) << name << " differs";
        }
        EXPECT_FALSE(fs::exists("cached/assets.partial"));
    }
    EXPECT_TRUE(fs::exists("cached/assets/our_song.ogg"));
    EXPECT_FALSE(fs::exists("cached/assets/house99.ogg"));
}

// Groups that do not make a whole show are refused by what is wrong, before the old folder is touched.
TEST_F(CachedShow, TheAssemblyRefusesGroupsThatAreNotAWholeShow) {
    const auto group = [](const std::string& folder, const std::vector<std::string>& names) {
        writeGroup(folder, [&](const fs::path& partial) {
            for (const std::string& name : names) {
                writeText(partial / name, name);
            }
        });
        return fs::path(folder);
    };
    const fs::path music = group("music", {"house99.ogg"});
    const fs::path tracks = group("tracks", {"sync_scene.track"});
    const fs::path named = group("named", {"show.txt"});
    writeText("named/show.txt", "music our_song.ogg\n");
    const fs::path twice = group("twice", {"sync_scene.track"});
    const fs::path pack = group("pack", {"assets.pack"});
    const struct {
        const char* what;
        std::vector<fs::path> groups;
        std::string error;
    } cases[] = {
        {"no scene's group", {music, tracks}, "no show model named "},
        {"no music", {tracks}, "no group holds the music file house99.ogg"},
        {"a named music no group holds",
         {music, tracks, named},
         "no group holds the music file our_song.ogg"},
        {"a file in two groups",
         {music, tracks, twice},
         "sync_scene.track is in two groups: tracks and twice"},
        {"a group holding the pack",
         {music, pack},
         "pack holds assets.pack, a file the assembly writes itself"},
        {"a group that is not there", {music, "missing"}, "cannot read missing/group.txt"},
    };
    fs::create_directories("show/assets");
    writeText("show/assets/keep.txt", "the previous show");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AssemblySettings settings;
        settings.groups = c.groups;
        settings.progress = nullptr;
        try {
            assembleShowAssets("show/assets", settings);
            ADD_FAILURE() << "accepted";
        } catch (const std::exception& error) {
            EXPECT_EQ(std::string(error.what()).rfind(c.error, 0), 0u) << error.what();
        }
        EXPECT_EQ(filesIn("show/assets").size(), 1u);
        EXPECT_FALSE(fs::exists("show/assets.partial"));
    }
}

// A step's output folder named by mistake, the sources' own, is refused and left as it was; an empty folder
// and an old group are the step's to fill.
TEST_F(CachedShow, AStepReplacesOnlyAGroupOrAnEmptyFolder) {
    writeShortShow();
    const auto fill = [](const fs::path& partial) { writeText(partial / "sync_scene.track", "made"); };
    try {
        writeGroup("source", fill);
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "cannot write a group into source: it holds no group.txt, so it is no group of the cache");
    }
    EXPECT_TRUE(fs::exists("source/arrangement.txt"));
    EXPECT_FALSE(fs::exists("source/sync_scene.track"));
    EXPECT_FALSE(fs::exists("source.partial"));

    fs::create_directories("empty");
    writeGroup("empty", fill);
    writeGroup("empty", fill);
    EXPECT_EQ(readGroup("empty"), std::vector<std::string>{"sync_scene.track"});
}

}  // namespace
