// The track plot: one strip per track, the curve where the track's value puts it, the range scaled to the
// strip.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "track_plot.h"

namespace {

bool isCurve(const PlotPicture& picture, int x, int y) {
    const std::uint8_t* p =
        picture.rgb.data() + (std::size_t(y) * std::size_t(picture.width) + std::size_t(x)) * 3;
    return p[0] == 255 && p[1] == 94 && p[2] == 77;
}

TEST(TrackPlot, DrawsEachTrackInItsStripAtItsValue) {
    sync_key stepKeys[] = {{0, 0.0f, KEY_STEP}, {64, 1.0f, KEY_STEP}};
    sync_key flatKeys[] = {{0, 3.0f, KEY_STEP}};
    const sync_track step{nullptr, stepKeys, 2};
    const sync_track flat{nullptr, flatKeys, 1};
    const std::vector<PlottedTrack> tracks = {{"step", &step}, {"flat", &flat}};
    PlotSettings settings;
    settings.width = 340;
    settings.labelWidth = 100;
    settings.stripHeight = 50;
    settings.rows = 128;
    const PlotPicture picture = plotTracks(tracks, settings);
    ASSERT_EQ(picture.width, 340);
    ASSERT_EQ(picture.height, 100);
    // Before row 64 the step track lies at the bottom of its strip (6 pixels margin), after it at the top.
    EXPECT_TRUE(isCurve(picture, 100 + 60, 49 - 6));
    EXPECT_TRUE(isCurve(picture, 100 + 180, 49 - 6 - 38));
    EXPECT_FALSE(isCurve(picture, 100 + 60, 49 - 6 - 38));
    // A constant track has no range: it is drawn at the bottom of its own strip, below the first.
    EXPECT_TRUE(isCurve(picture, 100 + 60, 50 + 49 - 6));
}

// Keys at the ends of the 32-bit rows: the picture still spans row 0 to past the last key, its grid on
// bar 0, a ramp from the bottom-left to the top-right of its strip.
TEST(TrackPlot, KeysAtTheRowLimitsDrawTheWholeRange) {
    constexpr std::int32_t last = std::numeric_limits<std::int32_t>::max();
    sync_key keys[] = {{std::numeric_limits<std::int32_t>::min(), 5.0f, KEY_STEP},
                       {0, 0.0f, KEY_LINEAR},
                       {last, 1.0f, KEY_STEP}};
    const sync_track ramp{nullptr, keys, 3};
    const std::vector<PlottedTrack> tracks = {{"ramp", &ramp}};
    PlotSettings settings;
    settings.width = 340;
    settings.labelWidth = 100;
    settings.stripHeight = 50;
    const PlotPicture picture = plotTracks(tracks, settings);
    ASSERT_EQ(picture.width, 340);
    // The value rises by 1 over the 240 columns, 38 pixels of strip: half way at column 120.
    EXPECT_TRUE(isCurve(picture, 100 + 1, 49 - 6));
    EXPECT_TRUE(isCurve(picture, 100 + 120, 49 - 6 - 19));
    EXPECT_TRUE(isCurve(picture, 100 + 239, 49 - 6 - 38));
    const std::uint8_t* gridAtBarZero = picture.rgb.data() + (std::size_t(25) * 340 + 100) * 3;
    EXPECT_EQ(gridAtBarZero[0], 84);
}

}  // namespace
