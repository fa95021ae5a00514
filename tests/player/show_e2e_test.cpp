// The whole show, built player and fixture content, under a private Xvfb desktop with a window manager and
// the dummy audio driver (which plays at real-time pace, so the music clock advances as on a desktop).
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "fixture_assets.h"
#include "process.h"
#include "scene_table.h"
#include "show_folder.h"
#include "x_session.h"

namespace {

using testsupport::Process;
using testsupport::XSession;

const std::string player = std::string(QUILLFEN_BINARY_DIR) + "/quillfen";
constexpr const char* created = "syncdevice: Rocket sync device created\n";
constexpr const char* destroyed = "syncdevice: Rocket sync device destroyed\n";
// Models loaded by all scenes together: each scene loads each model it declares once.
int modelLoads() {
    int loads = 0;
    for (const SceneRow& scene : sceneTable()) {
        loads += static_cast<int>(scene.content().models.size());
    }
    return loads;
}

int count(const std::string& text, const std::string& part) {
    int found = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++found;
    }
    return found;
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}
bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

class Show : public ::testing::Test {
  protected:
    std::unique_ptr<Process> start(const std::string& folder) {
        return std::make_unique<Process>(std::vector<std::string>{player},
                                         session.environment({"SDL_AUDIODRIVER=dummy"}), folder);
    }
    XSession session{640, 360};
};

TEST_F(Show, PlaysToTheEndCodeAndEndsWithStatusZero) {
    ShowFolder folder("whole");
    auto process = start(folder.string());
    EXPECT_EQ(process->wait(180000), 0) << process->standardError();
    const std::string output = process->standardOutput();
    EXPECT_TRUE(startsWith(output, created)) << output.substr(0, 200);
    EXPECT_TRUE(endsWith(output, destroyed)) << output.substr(output.size() > 200 ? output.size() - 200 : 0);
    EXPECT_EQ(count(output, "mesh info:\n"), modelLoads());
    EXPECT_EQ(count(output, "  vertices: "), modelLoads());
    EXPECT_EQ(count(output, "  faces: "), modelLoads());
}

// Without a sound device the show says so in one line, without the sound library's own noise, and names the
// way out; with --silent it plays to its end all the same, on the music's clock.
TEST_F(Show, NoSoundDeviceIsOneLineAndSilentPlaysTheShowAnyway) {
    ShowFolder folder("no-sound");
    // ALSA with a device that does not exist fails on any machine, printing its complaints on the way.
    const std::vector<std::string> noDevice = {"SDL_AUDIODRIVER=alsa", "AUDIODEV=no-such-device"};
    Process refused({player}, session.environment(noDevice), folder.string());
    EXPECT_EQ(refused.wait(180000), 2);
    const std::string error = refused.standardError();
    EXPECT_TRUE(startsWith(error, "quillfen: no sound device (")) << error;
    EXPECT_TRUE(endsWith(error, "); --silent plays the show without sound\n")) << error;
    EXPECT_EQ(count(error, "\n"), 1) << error;

    Process silent({player, "--silent"}, session.environment(noDevice), folder.string());
    EXPECT_EQ(silent.wait(180000), 0) << silent.standardError();
    EXPECT_EQ(silent.standardError(), "");
}

TEST_F(Show, EscapeReleasedEndsWithStatusOne) {
    ShowFolder folder("escape");
    auto process = start(folder.string());
    const auto window = session.findWindow("quillfen", 60000);
    ASSERT_NE(window, 0ul) << "player " << (process->running() ? "running" : "ended") << "\n"
                           << session.describeWindows("quillfen") << "stderr: " << process->standardError();
    // The scenes are built before the first frame is presented, and the show opens on the Room: wait for a
    // picture in the middle of the window.
    bool showing = false;
    for (int attempt = 0; attempt < 600 && !showing && process->running(); ++attempt) {
        const auto frame = session.captureWindow(window);
        const auto middle = frame.at(frame.width / 2, frame.height / 2);
        showing = middle.r + middle.g + middle.b > 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(showing && process->running()) << process->standardError();
    session.run("xdotool windowfocus --sync " + std::to_string(window) + " key Escape");
    EXPECT_EQ(process->wait(20000), 1) << process->standardError();
    EXPECT_TRUE(endsWith(process->standardOutput(), destroyed));
}

// A show that cannot be read ends before its first frame with one line: the message, and the file it
// concerns where the message does not name it already (SDL's reason for the music does).
TEST_F(Show, ABrokenShowEndsWithStatusTwoAndTheMessageWithItsFile) {
    const struct {
        const char* label;
        bool withAssets;
        std::set<std::string> leftOut;
        const char* error;
    } cases[] = {
        {"empty", false, {}, "quillfen: mixer failed to load music: Couldn't open 'assets/house99.ogg'\n"},
        {"empty-pack", true, {"assets.pack"}, "quillfen: packfile is empty: assets/assets.pack\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ShowFolder folder(c.label, c.leftOut, c.withAssets);
        if (c.leftOut.count("assets.pack") != 0) {
            std::ofstream(folder.string() + "/assets/assets.pack").close();
        }
        auto process = start(folder.string());
        EXPECT_EQ(process->wait(30000), 2);
        EXPECT_EQ(process->standardError(), c.error);
        EXPECT_EQ(process->standardOutput(), std::string(created) + destroyed);
    }
}

// A show whose music stops before the timeline's end code: once the music is over nothing can move on, so
// the player ends (status 2, one line) after the usual tear-down instead of waiting for ever.
TEST_F(Show, MusicEndingBeforeTheEndCodeEndsWithStatusTwoAndTheMessage) {
    struct Case {
        const char* label;
        std::set<std::string> leftOut;
    };
    const Case cases[] = {
        {"short-music", {"house99.ogg"}},
        {"no-scene-track", {"house99.ogg", "sync_scene.track"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        ShowFolder folder(test.label, test.leftOut);
        // Two seconds of music against the fixture's 15-second timeline.
        fixture::writeMusicFile(folder.string() + "/assets", 2.0);
        auto process = start(folder.string());
        EXPECT_EQ(process->wait(60000), 2) << process->standardError();
        EXPECT_EQ(process->standardError(), "quillfen: the music ended before the timeline did\n");
        EXPECT_TRUE(endsWith(process->standardOutput(), destroyed));
    }
}

// --show plays the show of another folder, as if started there: here a show whose short music ends it
// early, which it can only reach by finding its assets in that folder.
TEST_F(Show, ShowOptionPlaysTheShowOfItsFolder) {
    ShowFolder show("show-option", {"house99.ogg"});
    fixture::writeMusicFile(show.string() + "/assets", 2.0);
    ShowFolder elsewhere("show-option-cwd", {}, false);
    auto process =
        std::make_unique<Process>(std::vector<std::string>{player, "--show", show.string()},
                                  session.environment({"SDL_AUDIODRIVER=dummy"}), elsewhere.string());
    EXPECT_EQ(process->wait(60000), 2) << process->standardError();
    EXPECT_EQ(process->standardError(), "quillfen: the music ended before the timeline did\n");
    EXPECT_TRUE(startsWith(process->standardOutput(), created));
}

// No window: the check and a bad option only print and end.
TEST(PlayerOptions, CheckAssetsReportsOnStandardOutputWithItsStatus) {
    ShowFolder complete("check-complete");
    Process good({player, "--check-assets"}, {}, complete.string());
    EXPECT_EQ(good.wait(30000), 0) << good.standardError();
    EXPECT_EQ(good.standardOutput().rfind("assets: complete (", 0), 0u) << good.standardOutput();
    EXPECT_EQ(good.standardError(), "");

    ShowFolder lacking("check-lacking", {"sync_lid_rotate.track", "toilet.glb"});
    Process bad({player, "--check-assets"}, {}, lacking.string());
    EXPECT_EQ(bad.wait(30000), 2) << bad.standardError();
    EXPECT_EQ(bad.standardOutput(),
              "assets/toilet.glb: missing model (toilet)\n"
              "assets/sync_lid_rotate.track: missing track file of \"lid_rotate\" (toilet)\n"
              "assets: 2 problems\n");

    // A report or a help that cannot be written (a full disk) is a failure, not "complete".
    for (const char* option : {"--check-assets", "--help"}) {
        Process lost({"/bin/sh", "-c", std::string("exec '") + player + "' " + option + " >/dev/full"}, {},
                     complete.string());
        EXPECT_EQ(lost.wait(30000), 2) << option;
        EXPECT_EQ(lost.standardError().rfind("quillfen: cannot write standard output", 0), 0u)
            << lost.standardError();
    }
}

// With no display and no video driver asked for, SDL would fall back on its offscreen driver and play
// unseen; the player refuses instead.
TEST(PlayerOptions, NoDisplayIsOneLineAndStatusTwo) {
    ShowFolder folder("no-display");
    // No X display, and a runtime folder without a Wayland socket, even on a desktop that has both.
    ShowFolder runtime("no-display-runtime", {}, false);
    // With no runtime folder at all, as over ssh, the display libraries' own complaint stays out of it too.
    for (const bool withRuntime : {true, false}) {
        std::vector<std::string> command = {"env",     "-u", "SDL_VIDEODRIVER", "-u",
                                            "DISPLAY", "-u", "WAYLAND_DISPLAY"};
        if (!withRuntime) {
            command.insert(command.end(), {"-u", "XDG_RUNTIME_DIR"});
        }
        command.push_back(player);
        Process process(command, {"SDL_AUDIODRIVER=dummy", "XDG_RUNTIME_DIR=" + runtime.string()},
                        folder.string());
        EXPECT_EQ(process.wait(30000), 2);
        EXPECT_EQ(
            process.standardError(),
            "quillfen: no display to open the window on; --capture FILE.mp4, --frames DIR or --shot SECONDS "
            "FILE.png draw the show without one\n");
        EXPECT_EQ(process.standardOutput(), "");
    }
}

// With an option, started where there is no show, the player says where the show is before it opens
// anything: beside it, when it runs from its build folder, or wherever --show names.
TEST(PlayerOptions, NoShowHereSaysWhereToFindOne) {
    ShowFolder elsewhere("no-show-here", {}, false);
    Process here({player, "--shot", "1", "x.png"}, {}, elsewhere.string());
    EXPECT_EQ(here.wait(30000), 2);
    const std::string said = here.standardError();
    EXPECT_TRUE(startsWith(said,
                           "quillfen: no show here: ./assets is missing; the show built with this player is "
                           "beside it: cd "))
        << said;
    EXPECT_TRUE(endsWith(said, " first, or name the folder that holds a show's assets/ with --show DIR\n"))
        << said;
    EXPECT_EQ(count(said, "\n"), 1) << said;
    EXPECT_EQ(here.standardOutput(), "");

    Process named({player, "--shot", "1", "x.png", "--show", elsewhere.string()}, {}, elsewhere.string());
    EXPECT_EQ(named.wait(30000), 2);
    EXPECT_EQ(named.standardError(), "quillfen: no show in " + elsewhere.string() +
                                         ": it holds no assets/ folder; --show names the folder that holds a "
                                         "show's assets/\n");
}

TEST(PlayerOptions, CheckAssetsChecksTheShowFolderAndAMissingOneIsOneLine) {
    ShowFolder show("check-show");
    ShowFolder elsewhere("check-show-cwd", {}, false);
    Process good({player, "--check-assets", "--show", show.string()}, {}, elsewhere.string());
    EXPECT_EQ(good.wait(30000), 0) << good.standardError();
    EXPECT_EQ(good.standardOutput().rfind("assets: complete (", 0), 0u) << good.standardOutput();

    const std::string missing = elsewhere.string() + "/no-such-show";
    Process bad({player, "--show", missing}, {}, elsewhere.string());
    EXPECT_EQ(bad.wait(30000), 2);
    EXPECT_EQ(bad.standardError(),
              "quillfen: cannot change into the show folder " + missing + ": No such file or directory\n");
    EXPECT_EQ(bad.standardOutput(), "");
}

TEST(PlayerOptions, ABadOptionIsOneLineAndStatusTwo) {
    Process process({player, "--no-such-option"});
    EXPECT_EQ(process.wait(30000), 2);
    const std::string error = process.standardError();
    EXPECT_TRUE(startsWith(error, "quillfen: ")) << error;
    EXPECT_EQ(count(error, "\n"), 1) << error;
    EXPECT_EQ(process.standardOutput(), "");
}

TEST(PlayerOptions, ABadRenderScaleIsOneLineAndStatusTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {"--render-scale", "2.5"},
        {"--shot", "1", "a.png", "--render-scale", "auto"},
        {"--bench", "--render-scale", "0.1"},
    };
    for (const auto& args : cases) {
        std::vector<std::string> command{player};
        command.insert(command.end(), args.begin(), args.end());
        SCOPED_TRACE(args[args.size() - 1]);
        Process process(command);
        EXPECT_EQ(process.wait(30000), 2);
        const std::string error = process.standardError();
        EXPECT_TRUE(startsWith(error, "quillfen: --render-scale")) << error;
        EXPECT_EQ(count(error, "\n"), 1) << error;
        EXPECT_EQ(process.standardOutput(), "");
    }
}

}  // namespace
