/*
 * Exercises the sync device from creation to destruction: the lines it prints, the tempo it
 * reports, the base path it refuses, and the tracks it loads and samples. Standard output is
 * captured around each device, either to compare the printed text or to keep it out of the test
 * log. GoogleTest allows one stdout capture at a time, so each test ends its own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "exception.h"
#include "show_clock.h"
#include "syncdevice.h"
#include "temporary_folder.h"
#include "track_writer.h"

namespace {

class SyncDeviceTest : public testsupport::ScratchDirectoryTest {};

TEST_F(SyncDeviceTest, PrintsOneLineWhenCreatedAndOneWhenDestroyed) {
    testing::internal::CaptureStdout();
    { orvo::SyncDevice device("assets/sync"); }
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "syncdevice: Rocket sync device created\nsyncdevice: Rocket sync device destroyed\n");
}

TEST_F(SyncDeviceTest, KeepsTheTempoItIsGivenAndTheShowClocksWithoutOne) {
    testing::internal::CaptureStdout();
    {
        const orvo::SyncDevice given("assets/sync", 174.5, 8);
        EXPECT_EQ(given.getBpm(), 174.5);
        EXPECT_EQ(given.getRowsPerBeat(), 8);
        const orvo::SyncDevice show("assets/sync");
        EXPECT_EQ(show.getBpm(), showclock::beatsPerMinute);
        EXPECT_EQ(show.getRowsPerBeat(), showclock::rowsPerBeat);
        // Literal values beside the constants, so a change to the show clock itself is noticed
        // here.
        EXPECT_EQ(show.getBpm(), 128.0);
        EXPECT_EQ(show.getRowsPerBeat(), 16);
    }
    testing::internal::GetCapturedStdout();
}

TEST_F(SyncDeviceTest, AnAbsoluteBaseThrowsAndPrintsNothing) {
    testing::internal::CaptureStdout();
    try {
        orvo::SyncDevice device("/abs/sync");
        ADD_FAILURE() << "no exception";
    } catch (const orvo::Exception& error) {
        EXPECT_STREQ(error.what(), "Failed to initialize rocket sync device");
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(SyncDeviceTest, ReadsTracksUnderItsBaseAndSamplesThemInSinglePrecision) {
    std::filesystem::create_directories("assets");
    // The file name is the device's base, an underscore, the track's name and the extension, so
    // getTrack("camera_pos_x") finds this file.
    sync_write_track("assets/sync_camera_pos_x.track",
                     std::vector<sync_key>{{0, 0.1f, KEY_LINEAR}, {10, 1.1f, KEY_STEP}});
    testing::internal::CaptureStdout();
    {
        const orvo::SyncDevice device("assets/sync");
        const orvo::SyncTrack track = device.getTrack("camera_pos_x");
        ASSERT_NE(track.get(), nullptr);
        EXPECT_EQ(device.getTrack("camera_pos_x").get(), track.get());
        EXPECT_EQ(device.getValue(track, 0.0), 0.1f);
        // Row 5 is halfway between the keys at 0 and 10, giving about 0.1 + 1.0 * 0.5 = 0.6. The
        // casts repeat the rounding to float, because the comparison is exact.
        EXPECT_EQ(device.getValue(track, 5.0),
                  static_cast<float>(0.1f + static_cast<float>(1.1f - 0.1f) * 0.5));
        // Past the last key its value holds.
        EXPECT_EQ(device.getValue(track, 99.0), 1.1f);

        const orvo::SyncTrack missing = device.getTrack("camera_pos_y");
        ASSERT_NE(missing.get(), nullptr);
        EXPECT_NE(missing.get(), track.get());
        // A track without a file is still a valid handle and reads as zero, as does an empty
        // handle.
        EXPECT_EQ(device.getValue(missing, 5.0), 0.0f);
        EXPECT_EQ(device.getValue(orvo::SyncTrack(), 5.0), 0.0f);
    }
    testing::internal::GetCapturedStdout();
}

}  // namespace
