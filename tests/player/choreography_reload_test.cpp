// A saved edit of the choreography: noticed once the file is complete, compiled as the build compiles it and
// swapped into the device under the scenes' handles; an edit that does not compile changes nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "choreography_reload.h"
#include "file_watch.h"
#include "temporary_folder.h"

namespace {

using testsupport::ScratchDirectoryTest;

// Two frames of the watch: the first reads what happened, the second comes after the quiet time.
bool settled(FileWatch& watch) {
    const bool early = watch.poll(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    return early || watch.poll(std::chrono::milliseconds(20));
}

class ChoreographyReload : public ScratchDirectoryTest {
  protected:
    void SetUp() override {
        ScratchDirectoryTest::SetUp();
        std::filesystem::create_directories("source");
        std::ofstream("source/arrangement.txt") << "intro 2 4 room.timeline\nend 1 5 -\n";
        write("track camera_pos_x\n0:0:0 1 step\n1:0:0 2 step\n");
    }
    static void write(const char* timeline) { std::ofstream("source/room.timeline") << timeline; }
};

TEST_F(ChoreographyReload, AnEditIsSwappedInUnderTheHandlesAndABrokenOneChangesNothing) {
    orvo::SyncDevice sync("assets/sync");
    const orvo::SyncTrack camera = sync.getTrack("camera_pos_x");
    const orvo::SyncTrack unkeyed = sync.getTrack("camera_pos_y");
    const orvo::SyncTrack scene = sync.getTrack("scene");
    const std::vector<std::string> tracks = {"scene", "camera_pos_x", "camera_pos_y"};

    const Arrangement first = reloadChoreography("source/arrangement.txt", tracks, sync);
    EXPECT_EQ(first.endRow, 3 * 64);
    EXPECT_EQ(sync.getValue(camera, 70.0), 2.0f);
    EXPECT_EQ(sync.getValue(scene, 130.0), 5.0f);
    EXPECT_EQ(sync.getValue(scene, 192.0), -1.0f);
    EXPECT_EQ(sync.getValue(unkeyed, 10.0), 0.0f);

    write("track camera_pos_x\n0:0:0 7 step\n");
    reloadChoreography("source/arrangement.txt", tracks, sync);
    EXPECT_EQ(sync.getValue(camera, 70.0), 7.0f);

    write("track camera_pos_x\n0:0:0 8 stpe\n");
    try {
        reloadChoreography("source/arrangement.txt", tracks, sync);
        FAIL() << "accepted";
    } catch (const TimelineError& error) {
        // Named as the arrangement names it, as the build does.
        EXPECT_EQ(std::string(error.what()).rfind("room.timeline:2: ", 0), 0u) << error.what();
    }
    EXPECT_EQ(sync.getValue(camera, 70.0), 7.0f);
}

// An editor that writes beside the file and renames it over, or writes in place, is seen once, after the
// files have been still for the quiet time; other files of the folder are not.
TEST_F(ChoreographyReload, ASaveIsNoticedOnceWhenComplete) {
    FileWatch watch;
    watch.watch("source", {".timeline", ".txt"});
    const auto settle = [&] { return settled(watch); };
    EXPECT_FALSE(watch.poll());
    write("track camera_pos_x\n0:0:0 3 step\n");
    EXPECT_FALSE(watch.poll(std::chrono::milliseconds(10000)));  // not yet still
    EXPECT_TRUE(settle());
    EXPECT_FALSE(settle());

    std::ofstream("source/.room.timeline.swp") << "track camera_pos_x\n";
    std::filesystem::rename("source/.room.timeline.swp", "source/room.timeline");
    EXPECT_TRUE(settle());
    std::ofstream("source/notes.md") << "not choreography\n";
    EXPECT_FALSE(settle());
}

// A folder deleted and made again (an author who restores the sources from a copy), or moved away and back,
// is watched again: its coming back is a change, and so is every save after it.
TEST_F(ChoreographyReload, AFolderDeletedOrMovedAwayIsWatchedAgainOnceItIsBack) {
    FileWatch watch;
    watch.watch("source", {".timeline", ".txt"});
    const auto settle = [&] { return settled(watch); };
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "moved away" : "deleted");
        if (moved) {
            std::filesystem::rename("source", "elsewhere");
        } else {
            std::filesystem::remove_all("source");
        }
        EXPECT_FALSE(settle());
        EXPECT_EQ(watch.missing(), std::vector<std::string>{"source"});
        // Saves into the folder where it went are not the show's.
        if (moved) {
            std::ofstream("elsewhere/room.timeline") << "track camera_pos_x\n";
            EXPECT_FALSE(settle());
            std::filesystem::remove_all("elsewhere");
        }
        std::filesystem::create_directories("source");
        EXPECT_TRUE(settle());
        EXPECT_TRUE(watch.missing().empty());
        write("track camera_pos_x\n0:0:0 4 step\n");
        EXPECT_TRUE(settle());
    }
}

// A folder whose path stops leading to a folder that can be watched (a loop of symbolic links renamed in its
// place, a file, nothing) is lost with the reason, never thrown for: neither by a poll nor by renewing the
// watches. Once a folder is there again it is watched, and that is a change.
TEST_F(ChoreographyReload, AFolderThatCannotBeWatchedIsLostWithItsReasonAndWatchedOnceItCanBe) {
    const struct {
        const char* what;
        std::function<void()> replace;
        std::string reason;
    } cases[] = {
        {"a loop of symbolic links",
         [] {
             std::filesystem::create_symlink("source", "loop");
             std::filesystem::rename("loop", "source");
         },
         "Too many levels of symbolic links"},
        {"a file",
         [] {
             std::ofstream("file") << "not a folder\n";
             std::filesystem::rename("file", "source");
         },
         "Not a directory"},
        {"nothing", [] {}, FileWatch::missingReason},
    };
    FileWatch watch;
    watch.watch("source", {".timeline", ".txt"});
    const auto settle = [&] { return settled(watch); };
    for (const auto& replacement : cases) {
        SCOPED_TRACE(replacement.what);
        std::filesystem::rename("source", "away");
        replacement.replace();
        EXPECT_FALSE(settle());
        const std::vector<FileWatch::LostFolder> lost{{"source", replacement.reason}};
        EXPECT_EQ(watch.lost(), lost);
        EXPECT_NO_THROW(watch.renew());
        EXPECT_EQ(watch.lost(), lost);
        EXPECT_FALSE(settle());

        std::filesystem::remove("source");
        std::filesystem::rename("away", "source");
        EXPECT_TRUE(settle());
        EXPECT_TRUE(watch.lost().empty());
        write("track camera_pos_x\n0:0:0 4 step\n");
        EXPECT_TRUE(settle());
    }
}

// A folder reached through a symbolic link that is made to name another folder is watched there once the
// watches are renewed: saves in the folder it named before are no longer the show's.
TEST_F(ChoreographyReload, RenewedWatchesFollowASymbolicLinkToTheFolderItNamesNow) {
    std::filesystem::create_directories("second");
    std::filesystem::create_symlink("source", "current");
    FileWatch watch;
    watch.watch("current", {".timeline"});
    const auto settle = [&] { return settled(watch); };
    std::filesystem::create_symlink("second", "next");
    std::filesystem::rename("next", "current");
    watch.renew();
    EXPECT_FALSE(settle()) << "the same path, still a folder: no change of its own";
    std::ofstream("second/room.timeline") << "track camera_pos_x\n";
    EXPECT_TRUE(settle());
    write("track camera_pos_x\n0:0:0 5 step\n");
    EXPECT_FALSE(settle()) << "a save in the folder the link named before";
}

}  // namespace
