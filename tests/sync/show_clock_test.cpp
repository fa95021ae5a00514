// The show clock: the row rate and the bar/beat/row positions every text and tool counts in.
#include <gtest/gtest.h>

#include "show_clock.h"

namespace {

// The last case shows that seconds before zero give rows before zero, not a clamp: -1.5 x 2048 /
// 60 = -51.2.
TEST(TimeToRow, MultipliesSecondsBy2048Over60) {
    const struct {
        double seconds;
        double row;
    } cases[] = {
        {0.0, 0.0}, {1.0, 34.13333333333333}, {60.0, 2048.0}, {0.5, 17.066666666666666}, {-1.5, -51.2}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(timeToRow(c.seconds), c.row) << c.seconds << " s";
    }
    // Exact equality, where the table above allows four units in the last place.
    EXPECT_EQ(timeToRow(1.0), 2048.0 / 60.0);
}

TEST(ShowClock, RowsBeatsAndBarsAgreeWithTheTempo) {
    EXPECT_EQ(showclock::rowsPerBar, 64);
    EXPECT_DOUBLE_EQ(showclock::rowsPerSecond, 34.13333333333333);
    EXPECT_DOUBLE_EQ(showclock::secondsPerBeat * showclock::rowsPerSecond, showclock::rowsPerBeat);
    // A bar of the show is 1.875 s; 76 bars end at 142.5 s.
    EXPECT_DOUBLE_EQ(showclock::rowToTime(76 * showclock::rowsPerBar), 142.5);
    // 93.75 s is row 3200, so the way there and back passes through a whole row.
    EXPECT_DOUBLE_EQ(showclock::rowToTime(timeToRow(93.75)), 93.75);
    EXPECT_DOUBLE_EQ(showclock::beatOfTime(1.875), 4.0);
}

TEST(ShowClock, PositionsGoBothWays) {
    struct Case {
        std::int64_t bar, beat, row, whole;
    };
    // A whole row is bar x 64 + beat x 16 + row, so 1, 2, 8 gives 64 + 32 + 8 = 104. Rows before
    // zero round down to the bar: -1 is bar -1, beat 3, row 15, since -64 + 48 + 15 = -1.
    for (const Case c : {Case{0, 0, 0, 0}, Case{1, 2, 8, 104}, Case{48, 0, 0, 3072}, Case{0, 3, 15, 63},
                         Case{-1, 3, 15, -1}, Case{-2, 0, 0, -128}}) {
        if (c.bar >= 0) {
            EXPECT_EQ(showclock::rowOf(c.bar, c.beat, c.row), c.whole);
        }
        const showclock::BarBeatRow position = showclock::barBeatRowOf(c.whole);
        EXPECT_EQ(position.bar, c.bar) << c.whole;
        EXPECT_EQ(position.beat, c.beat) << c.whole;
        EXPECT_EQ(position.row, c.row) << c.whole;
    }
}

}  // namespace
