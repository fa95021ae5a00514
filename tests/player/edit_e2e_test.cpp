// The edit mode and the windowed show under a private Xvfb desktop with openbox, driven by xdotool and looked
// at with xwd: the window's size, the transport by its keys, a timeline saved on disk showing in the same
// process, a broken save refused by file and line, and Escape.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

#include "process.h"
#include "show_folder.h"
#include "temporary_folder.h"
#include "x_session.h"

namespace {

using testsupport::Image;
using testsupport::Process;
using testsupport::TemporaryFolder;
using testsupport::XSession;

const std::string player = std::string(QUILLFEN_BINARY_DIR) + "/quillfen";

void pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The room's camera, keyed from the start of its section: `target` is where it looks along x.
std::string roomTimeline(const std::string& target) {
    return "track camera_pos_x\n0:0:0 0 step\ntrack camera_pos_y\n0:0:0 1.2 step\ntrack camera_pos_z\n"
           "0:0:0 4 step\ntrack camera_tgt_x\n0:0:0 " +
           target + " step\ntrack camera_tgt_y\n0:0:0 0.5 step\ntrack camera_tgt_z\n0:0:0 0 step\n";
}

class EditMode : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(source.path() / "choreography");
        std::ofstream(source.file("choreography/arrangement.txt")) << "intro 4 4 room.timeline\nend 2 5 -\n";
        writeTimeline(roomTimeline("0"));
    }

    void writeTimeline(const std::string& text) {
        // As an editor that saves beside the file and renames it over.
        const std::string saved = source.file("choreography/.room.timeline.new");
        std::ofstream(saved) << text;
        std::filesystem::rename(saved, source.file("choreography/room.timeline"));
    }

    void start(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), player);
        process = std::make_unique<Process>(arguments, session.environment({"SDL_AUDIODRIVER=dummy"}),
                                            folder.string());
        window = session.findWindow("quillfen", 60000);
        ASSERT_NE(window, 0ul) << session.describeWindows("quillfen") << process->standardError();
    }

    // Waits until standard output holds `count` lines that match `pattern`; returns the last.
    std::string waitForLine(const std::string& pattern, std::size_t count = 1, int timeoutMs = 60000) {
        const std::regex line(pattern);
        for (int waited = 0; waited < timeoutMs; waited += 50) {
            const std::string out = process->standardOutput();
            std::size_t found = 0;
            std::string last;
            for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator();
                 ++it) {
                ++found;
                last = it->str();
            }
            if (found >= count) {
                return last;
            }
            if (!process->running()) {
                break;
            }
            pause(50);
        }
        ADD_FAILURE() << "no line like " << pattern << "\nstdout: " << process->standardOutput()
                      << "\nstderr: " << process->standardError();
        return {};
    }

    // Waits up to timeoutMs for standard error to hold `text`, then holds the test to it.
    void expectError(const std::string& text, int timeoutMs) {
        for (int waited = 0; waited < timeoutMs && process->standardError().find(text) == std::string::npos;
             waited += 50) {
            pause(50);
        }
        EXPECT_NE(process->standardError().find(text), std::string::npos) << process->standardError();
    }

    std::filesystem::path assets() const { return std::filesystem::path(folder.string()) / "assets"; }

    // The show folder's assets link to the build's fixture: a file a test changes in place is made a copy
    // of its own first.
    void ownCopy(const std::string& name) {
        const std::filesystem::path link = assets() / name;
        const std::filesystem::path fixture = std::filesystem::read_symlink(link);
        std::filesystem::remove(link);
        std::filesystem::copy_file(fixture, link);
    }

    static std::string contentsOf(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // As the build replaces a file: written beside it and renamed over it.
    void replaceAsset(const std::string& name, const std::string& bytes) {
        std::ofstream(assets() / ("." + name + ".new"), std::ios::binary) << bytes;
        std::filesystem::rename(assets() / ("." + name + ".new"), assets() / name);
    }

    // Resizes the window and waits until the scenes drawn for `width` x `height` show (the overlay hidden):
    // the letterbox's bars are those of the new picture, `bar` rows each.
    bool pictureFollows(int width, int height, int bar) {
        session.run("xdotool windowsize --sync " + id() + " " + std::to_string(width) + " " +
                    std::to_string(height));
        for (int waited = 0; waited < 20000 && process->running(); waited += 200) {
            pause(200);
            const Image frame = capture();
            if (frame.width == width && frame.height == height &&
                testsupport::isBlack(frame.at(width / 2, bar - 8)) &&
                !testsupport::isBlack(frame.at(width / 2, bar + 12))) {
                return true;
            }
        }
        return false;
    }

    void key(const std::string& name) { session.run("xdotool windowfocus --sync " + id() + " key " + name); }
    Image capture() { return session.captureWindow(window); }
    std::string id() const { return std::to_string(window); }

    ShowFolder folder{"edit"};
    TemporaryFolder source{"edit-source"};
    XSession session{800, 600};
    std::unique_ptr<Process> process;
    unsigned long window = 0;
};

TEST_F(EditMode, TheWindowedShowTakesTheSizeAskedFor) {
    start({"--window", "640x360"});
    const std::string geometry = session.run("xdotool getwindowgeometry " + id());
    EXPECT_NE(geometry.find("Geometry: 640x360"), std::string::npos) << geometry;
    session.run("xdotool windowfocus --sync " + id() + " key Escape");
    EXPECT_EQ(process->wait(10000), 1) << process->standardError();
}

// Resized to 4:3, the picture is built again for the new size: the letterbox's bars are those of a 480x360
// picture (78 rows each), not the 640x360 picture's (45 rows) stretched.
TEST_F(EditMode, ThePictureFollowsTheWindowsSize) {
    start({"--window", "640x360"});
    pause(1500);
    session.run("xdotool windowsize --sync " + id() + " 480 360");
    Image frame;
    // Until the new picture shows: between the resize and the first frame of the scenes built again, the
    // window may hold nothing but black.
    for (int waited = 0; waited < 20000; waited += 200) {
        pause(200);
        frame = capture();
        if (frame.width == 480 && frame.height == 360 && testsupport::isBlack(frame.at(240, 70)) &&
            !testsupport::isBlack(frame.at(240, 90))) {
            break;
        }
    }
    ASSERT_EQ(frame.width, 480);
    EXPECT_TRUE(testsupport::isBlack(frame.at(240, 70))) << testsupport::describe(frame.at(240, 70));
    EXPECT_FALSE(testsupport::isBlack(frame.at(240, 90))) << "the picture lies between the bars";
    session.run("xdotool windowfocus --sync " + id() + " key Escape");
    EXPECT_EQ(process->wait(10000), 1) << process->standardError();
}

TEST_F(EditMode, KeysMoveThePlayheadAndASavedTimelineShowsAtOnce) {
    start({"--edit", "--window", "640x360", "--from", "1:0", "--source", source.path().string()});
    waitForLine("edit: intro 1:0:0 1\\.875 s playing");
    const std::string geometry = session.run("xdotool getwindowgeometry " + id());
    EXPECT_NE(geometry.find("Geometry: 640x360"), std::string::npos) << geometry;

    // Paused, the picture and the music stand still (the overlay, which shows the frame time, hidden).
    key("space");
    const std::string paused = waitForLine("edit: intro [0-9:]+ [0-9.]+ s paused");
    key("Tab");
    pause(300);
    const Image first = capture();
    pause(1000);
    const Image second = capture();
    EXPECT_TRUE(first.rgba == second.rgba) << "the paused picture moved";
    key("l");
    key("l");
    const std::string seconds = std::regex_replace(
        std::regex_replace(paused, std::regex(".* ([0-9.]+) s paused"), "$1"), std::regex("\\."), "\\.");
    waitForLine("edit: intro [0-9:]+ " + seconds + " s paused looping\n");
    waitForLine("edit: intro [0-9:]+ " + seconds + " s paused\n", 2);

    // Right lands on the next beat.
    std::smatch place;
    ASSERT_TRUE(std::regex_search(paused, place, std::regex("intro ([0-9]+):([0-9]):([0-9]+)")));
    const int beats = std::stoi(place[1]) * 4 + std::stoi(place[2]) + 1;
    key("Right");
    waitForLine("edit: intro " + std::to_string(beats / 4) + ":" + std::to_string(beats % 4) + ":0 ");

    // A save shows within a second, in the same process.
    const Image before = capture();
    writeTimeline(roomTimeline("3"));
    waitForLine("edit: reloaded ", 2, 1000);
    pause(200);
    const Image edited = capture();
    EXPECT_FALSE(before.rgba == edited.rgba) << "the saved timeline did not change the picture";

    // A broken save is named by file and line and changes nothing.
    writeTimeline("track camera_tgt_x\n0:0:0 1 stpe\n");
    expectError("quillfen: room.timeline:2: ", 2000);
    pause(200);
    EXPECT_TRUE(capture().rgba == edited.rgba) << "a broken save changed the picture";
    // So is a track no scene reads: a misspelt name would leave the real track without its keys.
    writeTimeline("track camera_tgt_xx\n0:0:0 1 step\n");
    expectError("quillfen: room.timeline:1: unknown track camera_tgt_xx: no scene reads it", 2000);
    pause(200);
    EXPECT_TRUE(capture().rgba == edited.rgba) << "a misspelt track changed the picture";

    // An editor that cuts the file to nothing and writes it a moment later: the empty file is not taken
    // while the write may follow, the write is, and a file left empty is taken after a quiet while.
    const auto reloads = [&] {
        const std::string out = process->standardOutput();
        std::size_t count = 0;
        for (std::size_t at = out.find("edit: reloaded "); at != std::string::npos;
             at = out.find("edit: reloaded ", at + 1)) {
            ++count;
        }
        return count;
    };
    const std::size_t reloadsBefore = reloads();
    std::ofstream(source.file("choreography/room.timeline"), std::ios::trunc).close();
    pause(250);
    EXPECT_EQ(reloads(), reloadsBefore) << "the emptied file was taken at once";
    EXPECT_TRUE(capture().rgba == edited.rgba) << "the emptied file changed the picture";
    writeTimeline(roomTimeline("3"));
    waitForLine("edit: reloaded ", reloadsBefore + 1, 1000);
    std::ofstream(source.file("choreography/room.timeline"), std::ios::trunc).close();
    waitForLine("edit: reloaded ", reloadsBefore + 2, 2000);

    key("Escape");
    EXPECT_EQ(process->wait(10000), 1) << process->standardError();
}

// Sources deleted and made again (restored from a copy) are watched again: the author is told while they are
// missing, and the folder's return is taken as a save.
TEST_F(EditMode, ADeletedAndRemadeSourceFolderIsWatchedAgain) {
    start({"--edit", "--window", "640x360", "--source", source.path().string()});
    waitForLine("edit: reloaded ");
    const std::filesystem::path choreography = source.path() / "choreography";
    std::filesystem::remove_all(choreography);
    expectError("quillfen: cannot watch " + choreography.string() + ": it is missing", 2000);

    std::filesystem::create_directories(choreography);
    std::ofstream(source.file("choreography/arrangement.txt")) << "intro 4 4 room.timeline\nend 2 5 -\n";
    writeTimeline(roomTimeline("3"));
    waitForLine("edit: reloaded ", 2, 2000);
    writeTimeline(roomTimeline("2"));
    waitForLine("edit: reloaded ", 3, 2000);

    key("Escape");
    EXPECT_EQ(process->wait(10000), 1) << process->standardError();
}

// A saved score is made into music away from the drawing and swapped in at the playhead; a score that does
// not compile is named by file and line, and the music made before plays on.
TEST_F(EditMode, ASavedScoreIsRemadeAndSwappedInAtThePlayhead) {
    std::filesystem::create_directories(source.path() / "music");
    const std::string score = source.file("music/house99.score");
    std::ofstream(score) << "pattern k kick 1\n  x... x... x... x...\nsection intro\n  k\n";
    start({"--edit", "--window", "320x180", "--from", "2:0", "--source", source.path().string()});
    waitForLine("edit: intro 2:0:0 ");
    key("space");
    const std::string paused = waitForLine("edit: intro [0-9:]+ [0-9.]+ s paused");

    std::ofstream(score) << "pattern k kick 1\n  x.x. x.x. x.x. x.x.\nsection intro\n  k\nsection end\n  k\n";
    waitForLine("edit: music remade in [0-9.]+ s", 1, 60000);
    key("l");
    // The playhead did not move: the new music stands where the old one did.
    const std::string seconds = std::regex_replace(paused, std::regex(".* ([0-9.]+) s paused"), "$1");
    EXPECT_NE(waitForLine("edit: intro [0-9:]+ [0-9.]+ s paused looping").find(" " + seconds + " s "),
              std::string::npos);

    std::ofstream(score) << "pattern k kick 1\n  x... oops\n";
    expectError("house99.score:2: ", 20000);
    EXPECT_TRUE(process->running());
    key("Escape");
    EXPECT_EQ(process->wait(10000), 1) << process->standardError();
}

// The author rebuilt the models: the scenes are built again from the assets at the same playhead; a pack that
// cannot be read is named and the scenes built before stay.
TEST_F(EditMode, RebuiltAssetsShowAndADamagedPackChangesNothing) {
    start({"--edit", "--window", "320x180", "--from", "1:0", "--source", source.path().string()});
    waitForLine("edit: intro 1:0:0 ");
    key("space");
    waitForLine("paused");
    key("Tab");
    pause(300);
    const Image before = capture();

    const std::filesystem::path assets = std::filesystem::path(folder.string()) / "assets";
    std::filesystem::copy_file(assets / "sofa.glb", assets / ".room.glb.new");
    std::filesystem::rename(assets / ".room.glb.new", assets / "room.glb");
    waitForLine("edit: scenes rebuilt from the assets in [0-9.]+ s");
    pause(200);
    const Image rebuilt = capture();
    EXPECT_FALSE(before.rgba == rebuilt.rgba) << "the new model does not show";

    std::ofstream(assets / ".pack.new") << "not a pack";
    std::filesystem::rename(assets / ".pack.new", assets / "assets.pack");
    expectError("assets.pack", 5000);
    pause(200);
    EXPECT_TRUE(capture().rgba == rebuilt.rgba) << "a damaged pack changed the picture";
    key("Escape");
    EXPECT_EQ(process->wait(10000), 1) << process->standardError();
}

// Keys edited from the player, on the track view's selected track at the playhead: each edit rewrites its
// one line of the timeline (nothing else of the file changes), shows in the picture within a frame of its
// line, and undo puts the file back byte for byte; redo makes the edit again.
TEST_F(EditMode, KeysEditedInThePlayerChangeOneLineAndUndoRestoresTheFile) {
    const std::string original = roomTimeline("2");
    writeTimeline(original);
    const std::string file = source.file("choreography/room.timeline");
    const auto text = [&] {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // The original with the key line `line` after camera_tgt_x's first key.
    const auto with = [&](const std::string& line) {
        std::string edited = original;
        const std::string first = "track camera_tgt_x\n0:0:0 2 step\n";
        edited.insert(edited.find(first) + first.size(), line + "\n");
        return edited;
    };
    start({"--edit", "--window", "640x360", "--from", "1:0", "--source", source.path().string()});
    waitForLine("edit: intro 1:0:0 1\\.875 s playing");
    key("space");
    waitForLine("edit: intro [0-9:]+ [0-9.]+ s paused");
    key("Right");
    waitForLine("edit: intro 1:1:0 [0-9.]+ s paused");
    // The view, its selection moved from the scene's first track to camera_tgt_x; the overlay hidden so that
    // pictures compare.
    key("v Down Down Down Tab");
    pause(300);
    const Image unedited = capture();

    key("i");
    waitForLine("edit: " + file + ":9 inserted camera_tgt_x at 1:1:0 of intro \\(2 step\\)");
    EXPECT_EQ(text(), with("1:1:0 2 step"));
    key("equal");
    waitForLine("edit: " + file + ":9 set camera_tgt_x at 1:1:0 of intro \\(2 step\\) to 2\\.1");
    EXPECT_EQ(text(), with("1:1:0 2.1 step"));
    pause(100);
    const Image nudged = capture();
    EXPECT_FALSE(nudged.rgba == unedited.rgba) << "the nudged key did not change the picture";
    key("period");
    waitForLine("edit: " + file + ":9 moved camera_tgt_x at 1:1:0 of intro \\(2\\.1 step\\) to 1:1:1");
    EXPECT_EQ(text(), with("1:1:1 2.1 step"));
    waitForLine("edit: intro 1:1:1 [0-9.]+ s paused");  // the playhead goes with the key it moved
    key("Delete");
    waitForLine("edit: " + file + ":9 deleted camera_tgt_x at 1:1:1 of intro");
    EXPECT_EQ(text(), original);

    key("ctrl+z");
    waitForLine("edit: undid deleted camera_tgt_x");
    EXPECT_EQ(text(), with("1:1:1 2.1 step"));
    key("ctrl+z ctrl+z ctrl+z");
    waitForLine("edit: undid inserted camera_tgt_x");
    EXPECT_EQ(text(), original);
    key("Left");  // back on the row the edits began at
    waitForLine("edit: intro 1:1:0 [0-9.]+ s paused", 2);
    pause(300);
    EXPECT_TRUE(capture().rgba == unedited.rgba) << "undone, the picture is not the one before the edits";
    key("ctrl+shift+z");
    waitForLine("edit: redid inserted camera_tgt_x");
    EXPECT_EQ(text(), with("1:1:0 2 step"));

    key("Escape");
    EXPECT_EQ(process->wait(10000), 1) << process->standardError();
}

// A click on the strip of sections seeks to the row under it; `r` reloads only what changed since it was
// last read, and says when nothing did.
TEST_F(EditMode, AClickOnTheStripSeeksAndRReloadsOnlyWhatChanged) {
    start({"--edit", "--window", "640x360", "--source", source.path().string()});
    waitForLine("edit: reloaded ");
    key("r");
    waitForLine("edit: nothing changed since the last reload");
    writeTimeline(roomTimeline("3"));
    waitForLine("edit: reloaded ", 2, 2000);
    key("r");
    waitForLine("edit: nothing changed since the last reload", 2);
    EXPECT_EQ(
        process->standardOutput().find("edit: reloaded ", process->standardOutput().find("nothing changed")),
        process->standardOutput().rfind("edit: reloaded "))
        << "r reloaded a choreography that had not changed";

    // Six bars of 64 rows over 640 pixels: three quarters across is row 288, beat 2 of bar 4, in "end".
    session.run("xdotool mousemove --window " + id() + " 480 354 click 1");
    waitForLine("edit: end 4:2:0 ");

    key("Escape");
    EXPECT_EQ(process->wait(10000), 1) << process->standardError();
}

// The pack overwritten in place with a shorter file: the reload that reads it is refused, and the scenes
// built again for a new size read the pack as it was taken, not the file cut under it.
TEST_F(EditMode, APackCutShortInPlaceIsRefusedAndAResizeStillDrawsTheShow) {
    ownCopy("assets.pack");
    start({"--edit", "--window", "640x360", "--from", "1:0", "--source", source.path().string()});
    waitForLine("edit: reloaded ");
    // Paused in the room, whose letterbox shows the picture's size.
    key("space Tab");
    waitForLine("paused");
    const std::string pack = contentsOf(assets() / "assets.pack");
    std::ofstream(assets() / "assets.pack", std::ios::binary | std::ios::trunc)
        << pack.substr(0, pack.size() / 3);
    expectError("quillfen: pack entry too short for its texture", 5000);
    EXPECT_TRUE(pictureFollows(480, 360, 78)) << process->standardError();
    EXPECT_TRUE(process->running()) << process->standardError();
    key("Escape");
    EXPECT_EQ(process->wait(10000), 1) << process->standardError();
}

// A model broken on disk: its reload is refused, and so is a resize that would read it, naming both; the old
// scenes stay. Mended, the scenes are built again at the window's size as it is now.
TEST_F(EditMode, AModelBrokenOnDiskLeavesTheScenesUntilItIsMended) {
    start({"--edit", "--window", "640x360", "--from", "1:0", "--source", source.path().string()});
    waitForLine("edit: reloaded ");
    key("space Tab");
    waitForLine("paused");
    const std::string room = std::filesystem::read_symlink(assets() / "room.glb").string();
    replaceAsset("room.glb", "not a model");
    expectError("room.glb", 5000);
    session.run("xdotool windowsize --sync " + id() + " 480 360");
    expectError("quillfen: cannot build the scenes for 480x360: ", 10000);
    EXPECT_TRUE(process->running()) << process->standardError();

    replaceAsset("room.glb", contentsOf(room));
    waitForLine("edit: scenes rebuilt from the assets in [0-9.]+ s");
    EXPECT_TRUE(pictureFollows(480, 360, 78)) << process->standardError();
    key("Escape");
    EXPECT_EQ(process->wait(10000), 1) << process->standardError();
}

// The assets folder replaced by something that cannot be watched (a loop of symbolic links renamed in as
// `assets`), or moved away and `r` pressed while music is being made: each is a named line, the show goes on
// (the playhead answers keys at once, the music still being made), and the folder is watched again once it
// is back.
TEST_F(EditMode, AnAssetsFolderThatCannotBeWatchedIsNamedAndWatchedAgainOnceItIsBack) {
    std::filesystem::create_directories(source.path() / "music");
    const std::string score = source.file("music/house99.score");
    std::ofstream(score) << "pattern k kick 1\n  x... x... x... x...\nsection intro\n  k\n";
    // Long enough that making its music takes far longer than a key takes to answer.
    std::ofstream(source.file("choreography/arrangement.txt")) << "intro 4 4 room.timeline\nend 600 5 -\n";
    start({"--edit", "--window", "320x180", "--source", source.path().string()});
    waitForLine("edit: reloaded ");
    const std::filesystem::path away = std::filesystem::path(folder.string()) / "assets.away";

    std::filesystem::rename(assets(), away);
    std::filesystem::create_symlink("assets", std::filesystem::path(folder.string()) / "assets.loop");
    std::filesystem::rename(std::filesystem::path(folder.string()) / "assets.loop", assets());
    expectError(
        "quillfen: cannot watch assets: Too many levels of symbolic links; it is watched again once it "
        "can be",
        5000);
    EXPECT_TRUE(process->running()) << process->standardError();
    std::filesystem::remove(assets());
    std::filesystem::rename(away, assets());
    waitForLine("edit: scenes rebuilt from the assets in [0-9.]+ s", 1, 20000);

    std::ofstream(score) << "pattern k kick 1\n  x.x. x.x. x.x. x.x.\nsection intro\n  k\nsection end\n  k\n";
    pause(500);
    std::filesystem::rename(assets(), away);
    expectError("quillfen: cannot watch assets: it is missing; it is watched again once it is back", 5000);
    key("r");
    expectError("quillfen: Failed to open packfile", 5000);
    key("Home");
    waitForLine("edit: intro 0:0:0 ", 2, 5000);
    EXPECT_EQ(process->standardOutput().find("edit: music remade"), std::string::npos)
        << "the key waited for the music";
    EXPECT_TRUE(process->running()) << process->standardError();

    std::filesystem::rename(away, assets());
    waitForLine("edit: scenes rebuilt from the assets in [0-9.]+ s", 2, 20000);
    // Watched again: a model rebuilt after its return is taken.
    replaceAsset("room.glb", contentsOf(assets() / "sofa.glb"));
    waitForLine("edit: scenes rebuilt from the assets in [0-9.]+ s", 3, 20000);
    key("Escape");
    EXPECT_EQ(process->wait(20000), 1) << process->standardError();
}

TEST_F(EditMode, ABadPositionIsOneLineAndStatusTwo) {
    Process run({player, "--edit", "--from", "nowhere", "--source", source.path().string()},
                session.environment({"SDL_AUDIODRIVER=dummy"}), folder.string());
    EXPECT_EQ(run.wait(60000), 2);
    EXPECT_NE(
        run.standardError().find("quillfen: bad position 'nowhere' (seconds, BAR:BEAT or a section's name)"),
        std::string::npos)
        << run.standardError();
}

}  // namespace
