/*
 * Pins down the timeline text format from both sides: what the parser reads and refuses, how a
 * repeat expands into keys, what formatKeys writes and which file path a track gets. The parser
 * serves the later tests too, which feed it the output of formatKeys or use it to build the
 * Timeline whose paths they check. Rows must rise strictly within a track, whether written plainly
 * or as BAR:BEAT:ROW. Mistakes arrive as TimelineError with file and line in front, which the
 * tests compare by prefix.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "timeline_text.h"

namespace {

// Makes whole key lists comparable with one EXPECT_EQ. Its operator== cannot tell -0 from 0, so
// the round-trip test compares bytes instead.
struct Key {
    std::int32_t row;
    float value;
    std::int32_t type;
    bool operator==(const Key&) const = default;
};

// Keeps the stored order and includes the copies made by repeats, so a key in the wrong place
// fails the comparison as well.
std::vector<Key> keysOf(const TimelineTrack& track) {
    std::vector<Key> keys;
    for (const sync_key& key : track.keys) {
        keys.push_back({key.row, key.value, key.type});
    }
    return keys;
}

// One text mixes the variations the parser must accept: comments behind words, indentation, a tab,
// a single \r\n among plain line ends, a negative row, a colon in a name and a last line without a
// line end.
TEST(ParseTimeline, ReadsTracksKeysPositionsAndComments) {
    const Timeline timeline = parseTimeline(
        "# the show\n"
        "\n"
        "track scene   # which scene is on\n"
        "0       4     step\n"
        "1:0:0   5     step\n"
        "  2:3:15\t-0.5  linear  # tabs and indentation are fine\r\n"
        "track camera_pos_x\n"
        "-16     1e-3  smooth\n"
        "0:0:1   2.5   ramp\n"
        "track empty\n"
        "track cam:pos\n"
        "2147483647 1 step",
        "show.timeline");
    EXPECT_EQ(timeline.fileName, "show.timeline");
    // Has to stop the test on a wrong count, because the checks below index tracks 0 to 3.
    ASSERT_EQ(timeline.tracks.size(), 4u);
    EXPECT_EQ(timeline.tracks[0].name, "scene");
    EXPECT_EQ(timeline.tracks[0].line, 3);
    // A bar has 64 rows and a beat 16, so 1:0:0 is 64 and 2:3:15 is 2 * 64 + 3 * 16 + 15 = 191.
    EXPECT_EQ(keysOf(timeline.tracks[0]),
              (std::vector<Key>{{0, 4.0f, KEY_STEP}, {64, 5.0f, KEY_STEP}, {191, -0.5f, KEY_LINEAR}}));
    EXPECT_EQ(timeline.tracks[1].name, "camera_pos_x");
    EXPECT_EQ(keysOf(timeline.tracks[1]), (std::vector<Key>{{-16, 1e-3f, KEY_SMOOTH}, {1, 2.5f, KEY_RAMP}}));
    EXPECT_EQ(timeline.tracks[2].name, "empty");
    EXPECT_TRUE(timeline.tracks[2].keys.empty());
    EXPECT_EQ(timeline.tracks[3].name, "cam:pos");
    // The largest 32-bit row is still valid; the next number up is among the mistakes below.
    EXPECT_EQ(keysOf(timeline.tracks[3]), (std::vector<Key>{{2147483647, 1.0f, KEY_STEP}}));
}

TEST(ParseTimeline, NamesFileAndLineOfEveryMistake) {
    // Several rows sit right at a limit. Bar 33554432 times 64 rows is 2147483648, one above the
    // largest 32-bit row, and 1e39 is beyond the range of a float. A period of 8 fails for keys at
    // 0 and 8, as the first copy would land on the last key. A second repeat straight after the
    // first finds no new keys to copy.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"track a\n0 1 cubic", "t.timeline:2: unknown interpolation 'cubic'"},
        {"track a\n0 1 Step", "t.timeline:2: unknown interpolation 'Step'"},
        {"track a\n5 1 step\n3 1 step", "t.timeline:3: key at row 3 is not after the previous key at row 5"},
        {"track a\n1:0:0 1 step\n64 2 step",
         "t.timeline:3: key at row 64 is not after the previous key at row 64"},
        {"track a\n0 1.2.3 step", "t.timeline:2: bad value '1.2.3'"},
        {"track a\n0 nan step", "t.timeline:2: bad value 'nan'"},
        {"track a\n0 inf step", "t.timeline:2: bad value 'inf'"},
        {"track a\n0 1e39 step", "t.timeline:2: bad value '1e39'"},
        {"track a\n0 +1 step", "t.timeline:2: bad value '+1'"},
        {"track a\n0 1,5 step", "t.timeline:2: bad value '1,5'"},
        {"track a\nx 1 step", "t.timeline:2: bad position 'x'"},
        {"track a\n2147483648 1 step", "t.timeline:2: bad position '2147483648'"},
        {"track a\n1.5 1 step", "t.timeline:2: bad position '1.5'"},
        {"track a\n0:4:0 1 step", "t.timeline:2: bad position '0:4:0'"},
        {"track a\n0:0:16 1 step", "t.timeline:2: bad position '0:0:16'"},
        {"track a\n-1:0:0 1 step", "t.timeline:2: bad position '-1:0:0'"},
        {"track a\n1:2 1 step", "t.timeline:2: bad position '1:2'"},
        {"track a\n1:2:3:4 1 step", "t.timeline:2: bad position '1:2:3:4'"},
        {"track a\n33554432:0:0 1 step", "t.timeline:2: bad position '33554432:0:0'"},
        {"# no track yet\n0 1 step", "t.timeline:2: key before the first 'track' line"},
        {"track", "t.timeline:1: expected 'track NAME'"},
        {"track a b", "t.timeline:1: expected 'track NAME'"},
        {"track a\n\ntrack b\ntrack a", "t.timeline:4: track 'a' repeated (first at line 1)"},
        {"track a\n0 1", "t.timeline:2: expected a key"},
        {"track a\n0 1 step extra", "t.timeline:2: expected a key"},
        {"repeat 64 128", "t.timeline:1: repeat before the first 'track' line"},
        {"track a\nrepeat 64 128", "t.timeline:2: nothing to repeat"},
        {"track a\n0 1 step\nrepeat 64 128\nrepeat 64 256", "t.timeline:4: nothing to repeat"},
        {"track a\n0 1 step\nrepeat 64", "t.timeline:3: expected 'repeat EVERY UNTIL'"},
        {"track a\n0 1 step\nrepeat 0 128", "t.timeline:3: bad period '0'"},
        {"track a\n0 1 step\nrepeat -4 128", "t.timeline:3: bad period '-4'"},
        {"track a\n0 1 step\nrepeat 64 x", "t.timeline:3: bad end 'x'"},
        {"track a\n0 1 step\n8 2 step\nrepeat 8 128",
         "t.timeline:4: period of 8 rows is not longer than the 8 rows"},
        {"track a\n8 1 step\nrepeat 16 8", "t.timeline:3: end at row 8 is not after the last key at row 8"},
        {"track a\n0 1 step\n1 2 step\nrepeat 2 2147483647",
         "t.timeline:4: repeat makes more than 1000000 keys"},
        {"track a\n0 1 step\nrepeat 64 128\n64 2 step",
         "t.timeline:4: key at row 64 is not after the previous key at row 64"},
    };
    for (const auto& c : cases) {
        try {
            parseTimeline(c.text, "t.timeline");
            // Reached only when the parser accepts the bad text. The failure is non-fatal, so the
            // remaining rows still run.
            ADD_FAILURE() << c.text << ": no error";
        } catch (const TimelineError& error) {
            // Looking backwards from position 0 tests for a prefix, so the table can leave off the
            // rest of a longer message.
            EXPECT_EQ(std::string(error.what()).rfind(c.error, 0), 0u)
                << "got \"" << error.what() << "\", expected it to start with \"" << c.error << "\"";
        }
    }
}

// A repeat's end is exclusive: 2:0:3 is row 131, so the copy at 128 stays and the one due at 3 + 2
// * 64 = 131 is dropped. The second repeat copies only the key at 160 and ends at 3:2:1, row 225,
// which leaves room for one copy at 224.
TEST(ParseTimeline, RepeatCopiesTheKeysSinceTheTrackOrTheLastRepeatUpToItsEnd) {
    const Timeline timeline = parseTimeline(
        "track push\n"
        "0:0:0  2.5  linear\n"
        "0:0:3  2.3  smooth\n"
        "repeat 1:0:0 2:0:3\n"  // the third copy is cut at its end
        "2:2:0  1    step\n"
        "repeat 1:0:0 3:2:1\n"  // only the key after the last repeat
        "track other\n"
        "5      7    ramp\n"
        "repeat 10 26\n",
        "t.timeline");
    ASSERT_EQ(timeline.tracks.size(), 2u);
    // Interpolations stand as numbers here: 0 is step, 1 linear, 2 smooth and 3 ramp.
    EXPECT_EQ(keysOf(timeline.tracks[0]), (std::vector<Key>{{0, 2.5f, 1},
                                                            {3, 2.3f, 2},
                                                            {64, 2.5f, 1},
                                                            {67, 2.3f, 2},
                                                            {128, 2.5f, 1},
                                                            {160, 1.0f, 0},
                                                            {224, 1.0f, 0}}));
    // A new track starts afresh, so only its own key at 5 is repeated: 15 and 25 lie before 26, 35
    // does not.
    EXPECT_EQ(keysOf(timeline.tracks[1]), (std::vector<Key>{{5, 7.0f, 3}, {15, 7.0f, 3}, {25, 7.0f, 3}}));
    // A copy's line is its repeat's; its source line is that of the key it copies.
    EXPECT_EQ(timeline.tracks[0].keyLines, (std::vector<int>{2, 3, 4, 4, 4, 5, 6}));
    EXPECT_EQ(timeline.tracks[0].keySourceLines, (std::vector<int>{2, 3, 2, 3, 2, 5, 5}));
    EXPECT_EQ(timeline.tracks[1].keySourceLines, (std::vector<int>{8, 8, 8}));
}

TEST(FormatKeys, WritesKeysThatParseBackToTheSameBits) {
    // The fixed seed gives the same keys on every run, so a failure can be repeated.
    std::mt19937 random(3);
    std::vector<sync_key> keys;
    // Rows start at the lowest value and climb by 1 to 1000000 a step, rising strictly as the
    // parser demands. After 500 steps the row is at most -2147483648 + 500000000, so the sum
    // cannot overflow and the key added at the highest row still comes last.
    std::int32_t row = std::numeric_limits<std::int32_t>::min();
    for (int i = 0; i < 500; ++i) {
        std::uint32_t bits;
        float value;
        // Random bit patterns reach huge, tiny and subnormal floats alike. Infinities and NaN are
        // drawn again because the parser refuses them.
        do {
            bits = static_cast<std::uint32_t>(random());
            std::memcpy(&value, &bits, sizeof value);
        } while (!std::isfinite(value));
        keys.push_back({row, value, static_cast<std::int32_t>(random() % 4)});
        row += 1 + static_cast<std::int32_t>(random() % 1000000);
    }
    keys.push_back({std::numeric_limits<std::int32_t>::max(), -0.0f, KEY_STEP});

    const Timeline timeline = parseTimeline("track t\n" + formatKeys(keys), "round.timeline");
    ASSERT_EQ(timeline.tracks.size(), 1u);
    ASSERT_EQ(timeline.tracks[0].keys.size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const sync_key& back = timeline.tracks[0].keys[i];
        EXPECT_EQ(back.row, keys[i].row);
        // Bytes are compared because == would let the -0 of the last key come back as 0.
        EXPECT_EQ(std::memcmp(&back.value, &keys[i].value, sizeof back.value), 0) << "key " << i;
        EXPECT_EQ(back.type, keys[i].type);
    }
}

// formatKeys does not fail on a type without a name; the mistake surfaces when the text is parsed.
TEST(FormatKeys, WritesAnUnknownTypeAsItsNumberWhichTheParserRejects) {
    const sync_key keys[] = {{3, 0.5f, KEY_LINEAR}, {8, 1.0f, 9}};
    const std::string text = formatKeys(keys);
    EXPECT_EQ(text, "3 0.5 linear\n8 1 9\n");
    EXPECT_THROW(parseTimeline("track t\n" + text, "t"), TimelineError);
}

// A path is the base, an underscore, the escaped name and .track. Escapes work on bytes, not
// letters: a colon becomes -3A, and the accented letter, two bytes long, becomes -C3-A9.
TEST(TrackFilePaths, NamesFilesAsThePlayerLooksThemUpAndRefusesOverLongOnes) {
    const Timeline timeline = parseTimeline("track scene\ntrack cam:pos\ntrack \xC3\xA9", "t");
    EXPECT_EQ(trackFilePaths(timeline, "assets/sync"),
              (std::vector<std::string>{"assets/sync_scene.track", "assets/sync_cam-3Apos.track",
                                        "assets/sync_-C3-A9.track"}));

    // 244 letters make a file name of exactly 255 bytes with "sync_" and ".track"; one more is too many, and
    // each escaped byte counts three.
    const struct {
        std::string name;
        bool fits;
    } cases[] = {
        {std::string(244, 'n'), true},
        {std::string(245, 'n'), false},
        {std::string(81, ':') + "n", true},
        {std::string(81, ':') + "nn", false},
    };
    for (const auto& c : cases) {
        // The comment line puts the track on the second line, so the error has to name the track's
        // own line and not just the first.
        const Timeline one = parseTimeline("# a comment\ntrack " + c.name, "long.timeline");
        if (c.fits) {
            // The limit of 255 holds for the file name alone; the directory part comes on top.
            EXPECT_EQ(trackFilePaths(one, "out/sync")[0].size(), std::string("out/").size() + 255);
        } else {
            try {
                trackFilePaths(one, "out/sync");
                ADD_FAILURE() << "name of " << c.name.size() << " bytes: no error";
            } catch (const TimelineError& error) {
                EXPECT_EQ(std::string(error.what()).rfind("long.timeline:2: track name '", 0), 0u)
                    << error.what();
                // Both refused names come to 256 bytes: 245 + 11, and 81 * 3 + 2 + 11.
                EXPECT_NE(std::string(error.what()).find("over-long file name (256 bytes, at most 255)"),
                          std::string::npos)
                    << error.what();
            }
        }
    }

    // The whole path is limited as well, even with a short file name. With 4078 letters, 5 bytes
    // for /sync and 12 for _scene.track make 4095, which passes; 4084 letters make 4101, which is
    // refused.
    const Timeline deep = parseTimeline("track scene", "deep.timeline");
    EXPECT_THROW(trackFilePaths(deep, std::string(4084, 'd') + "/sync"), TimelineError);
    EXPECT_EQ(trackFilePaths(deep, std::string(4078, 'd') + "/sync")[0].size(), 4095u);
}

}  // namespace
