/*
 * Checks how a track of sorted keys is read at a row: the last key at or before the floored row is
 * chosen, and its type shapes the way to the next key's value. Most tests build a small vector of
 * keys, wrap it as a track and compare sync_get_val with values worked out by hand, including rows
 * outside the keys and rows no integer can hold. The last one checks the search alone,
 * sync_find_key, against the standard library on a long track.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "track.h"

namespace {

// The track only points into the vector, so the vector must outlive it and must not grow while the
// track is in use. This is why the parameter is a non-const reference, which refuses a temporary.
sync_track trackOf(std::vector<sync_key>& keys) {
    return sync_track{nullptr, keys.data(), static_cast<std::int32_t>(keys.size())};
}

TEST(SyncGetVal, InterpolatesFromTheEarlierKeyOfTheInterval) {
    // The keys are 0 at row 0 and 1 at row 10, so row 2.5 has t = 0.25. Linear gives t, smooth t x
    // t x (3 - 2t) = 0.0625 x 2.5 = 0.15625, and ramp t x t = 0.0625. Step holds 0 until row 10
    // itself.
    const struct {
        int firstType;
        double row;
        double expected;
    } cases[] = {
        {KEY_LINEAR, 5.0, 0.5},
        {KEY_LINEAR, -3.0, 0.0},
        {KEY_LINEAR, 10.0, 1.0},
        {KEY_LINEAR, 250.0, 1.0},
        {KEY_LINEAR, 0.0, 0.0},
        {KEY_LINEAR, 2.5, 0.25},
        {KEY_SMOOTH, 2.5, 0.15625},
        {KEY_SMOOTH, 5.0, 0.5},
        {KEY_RAMP, 2.5, 0.0625},
        {KEY_RAMP, 5.0, 0.25},
        {KEY_STEP, 9.999, 0.0},
        {KEY_STEP, 10.0, 1.0},
        {7, 5.0, 0.0},
        {-1, 5.0, 0.0},
        {7, 10.0, 1.0},  // unknown types read as 0
    };
    for (const auto& c : cases) {
        std::vector<sync_key> keys = {{0, 0.0f, c.firstType}, {10, 1.0f, KEY_STEP}};
        const sync_track track = trackOf(keys);
        EXPECT_DOUBLE_EQ(sync_get_val(&track, c.row), c.expected)
            << "type " << c.firstType << " row " << c.row;
    }
}

TEST(SyncGetVal, ChoosesTheKeyByTheFlooredRowAndTUsesTheExactRow) {
    std::vector<sync_key> keys = {{4, 0.0f, KEY_LINEAR}, {6, 1.0f, KEY_LINEAR}};
    const sync_track track = trackOf(keys);
    const struct {
        // Row 5.5 floors to 5, which picks the key at 4, yet t is (5.5 - 4) / 2 = 0.75; a floored
        // t would give 0.5. Row 3.999 floors to 3, before the first key, and reads that key's
        // value.
        double row;
        double expected;
    } cases[] = {{5.5, 0.75}, {4.0, 0.0}, {4.25, 0.125}, {3.999, 0.0}, {6.0, 1.0}, {6.5, 1.0}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(sync_get_val(&track, c.row), c.expected) << "row " << c.row;
    }
}

TEST(SyncGetVal, ARowOnAKeyGivesThatKeysValueWhateverItsType) {
    for (const int type : {KEY_STEP, KEY_LINEAR, KEY_SMOOTH, KEY_RAMP}) {
        std::vector<sync_key> keys = {{-8, 2.0f, type}, {0, 3.0f, type}, {8, -1.5f, type}};
        const sync_track track = trackOf(keys);
        EXPECT_DOUBLE_EQ(sync_get_val(&track, -8.0), 2.0) << "type " << type;
        EXPECT_DOUBLE_EQ(sync_get_val(&track, 0.0), 3.0) << "type " << type;
        EXPECT_DOUBLE_EQ(sync_get_val(&track, 8.0), -1.5) << "type " << type;
    }
}

TEST(SyncGetVal, OneKeyGivesItsValueEverywhereAndNoKeysGiveZero) {
    std::vector<sync_key> one = {{12, 0.25f, KEY_SMOOTH}};
    std::vector<sync_key> none;
    const sync_track single = trackOf(one);
    const sync_track empty = trackOf(none);
    for (const double row : {-1e9, 0.0, 11.5, 12.0, 12.5, 1e12}) {
        EXPECT_DOUBLE_EQ(sync_get_val(&single, row), 0.25) << "row " << row;
        EXPECT_DOUBLE_EQ(sync_get_val(&empty, row), 0.0) << "row " << row;
    }
}

TEST(SyncGetVal, RowsBeyondTheIntegerRangeAndNaNStayInsideTheKeys) {
    constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t highest = std::numeric_limits<std::int32_t>::max();
    std::vector<sync_key> keys = {{lowest, 0.0f, KEY_LINEAR}, {highest, 1.0f, KEY_LINEAR}};
    const sync_track track = trackOf(keys);
    // The interval spans more than 32 bits of rows; its middle must come out near 0.5, not wrapped around.
    EXPECT_NEAR(sync_get_val(&track, 0.0), 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(sync_get_val(&track, 1e300), 1.0);
    EXPECT_DOUBLE_EQ(sync_get_val(&track, -1e300), 0.0);
    EXPECT_DOUBLE_EQ(sync_get_val(&track, std::numeric_limits<double>::infinity()), 1.0);
    // NaN compares false with everything and has no integer value, so it needs a defined answer:
    // the first key's value.
    EXPECT_DOUBLE_EQ(sync_get_val(&track, std::nan("")), 0.0);
}

TEST(SyncFindKey, FindsTheLastKeyAtOrBeforeTheRowOnALongTrack) {
    std::mt19937 random(7);
    std::vector<sync_key> keys;
    std::int32_t row = -5000;
    for (int i = 0; i < 1001; ++i) {
        // The step is 1 to 20 rows, so rows strictly rise, with neighbouring keys as well as gaps
        // among them.
        row += 1 + static_cast<std::int32_t>(random() % 20);
        keys.push_back({row, static_cast<float>(i), KEY_LINEAR});
    }
    const sync_track track = trackOf(keys);
    for (std::int32_t probe = keys.front().row - 30; probe <= keys.back().row + 30; ++probe) {
        // upper_bound finds the first key after the probe, and the one before it is the answer.
        // Before the first key this gives -1, and past the last it stays at 1000.
        const auto after = std::upper_bound(keys.begin(), keys.end(), probe,
                                            [](std::int32_t r, const sync_key& k) { return r < k.row; });
        ASSERT_EQ(sync_find_key(&track, probe), static_cast<std::int32_t>(after - keys.begin()) - 1)
            << "row " << probe;
    }
}

}  // namespace
