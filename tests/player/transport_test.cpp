// The edit mode's transport: key presses move the playhead on the beat and bar grid and between sections,
// never outside the show; a loop wraps at its section's end; --from reads seconds, BAR:BEAT and section
// names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "arrangement_text.h"
#include "show_clock.h"
#include "track.h"
#include "transport.h"

namespace {

using showclock::rowToTime;

// Both lengths come from the show's own row clock and need rowToTime to be constexpr. One row
// lasts 15/512 s, about 0.0293 s, a fraction a double holds exactly, so 16 rows make 0.46875 s and
// 64 rows 1.875 s without rounding. Literals below such as 15.0 and 22.5 rest on the same clock
// and do not follow it if it changes.
constexpr double beat = rowToTime(showclock::rowsPerBeat);  // 0.46875 s
constexpr double bar = rowToTime(showclock::rowsPerBar);    // 1.875 s

// intro 0 to 15 s, drop_1 15 to 22.5 s, outro 22.5 to 26.25 s.
const char* const arrangementText =
    "intro   8  4  -\n"
    "drop_1  4  5  -\n"
    "outro   2  6  -\n";

// The first number of each line counts bars of 64 rows: 8 bars end at row 512 (15 s), 4 more at
// row 768 (22.5 s) and 2 more at row 896 (26.25 s). The second number is the scene's code, which
// the scene track test maps back to the names.
ShowSections testShow() {
    return ShowSections(parseArrangement(arrangementText, "show.arrangement"));
}

// Counts in whole rows before turning them into seconds, so beatTime(2) is row 32, or 0.9375 s.
double beatTime(int beats) {
    return rowToTime(beats * showclock::rowsPerBeat);
}

// Lets a test case hold its key presses as data. A new value needs its own case in press().
enum class Key {
    BeatBack,
    BeatForward,
    BarBack,
    BarForward,
    PreviousSection,
    NextSection,
    Home,
    Pause,
    Loop
};

// Hands back what the transport method returned, so that a caller can hold it against position()
// after the press.
double press(Transport& transport, Key key) {
    switch (key) {
        case Key::BeatBack:
            return transport.beatBack();
        case Key::BeatForward:
            return transport.beatForward();
        case Key::BarBack:
            return transport.barBack();
        case Key::BarForward:
            return transport.barForward();
        case Key::PreviousSection:
            return transport.previousSection();
        case Key::NextSection:
            return transport.nextSection();
        case Key::Home:
            return transport.home();
        case Key::Pause:
            return transport.togglePause();
        case Key::Loop:
            return transport.toggleLoop();
    }
    // Reached only by a value without a case above. NaN equals nothing, itself included, so the
    // checks on the returned position fail; the loops that drop the result would not notice.
    return std::nan("");
}

// Two routes to the same list: straight from the parsed arrangement, and from the scene track it
// compiles to, read back row by row.
TEST(ShowSections, TheArrangementAndTheSceneTrackGiveTheSameSections) {
    const Arrangement arrangement = parseArrangement(arrangementText, "show.arrangement");
    const Timeline timeline =
        compileArrangement(arrangement, [](const std::string&) { return std::string(); });
    // A copy of the keys, because the sync_track below only points at them: this vector has to
    // outlive every read through scene.
    std::vector<sync_key> keys = timeline.tracks.front().keys;
    // Stops the test if another track comes first, before its values are read as scene codes.
    ASSERT_EQ(timeline.tracks.front().name, "scene");
    const sync_track scene{nullptr, keys.data(), std::int32_t(keys.size())};
    // Looked up with at(), which throws on a code that is not here, so a value between two codes
    // breaks the test instead of passing under some name.
    const std::map<float, std::string> names = {{4.0f, "intro"}, {5.0f, "drop_1"}, {6.0f, "outro"}};

    const ShowSections fromArrangement(arrangement);
    // The arguments are the code at a row, the name of a code, the code that ends the show and the
    // row where the search gives up. The end expected at row 896 lies far below 100000, so it has
    // to come from the end code -1.
    const ShowSections fromTrack =
        ShowSections::fromSceneTrack({[&](int row) { return float(sync_get_val(&scene, row)); },
                                      [&](float code) { return names.at(code); }, -1.0f, 100000});
    for (const ShowSections* sections : {&fromArrangement, &fromTrack}) {
        // An assertion that stops the test, since the loop below indexes the list up to its third
        // entry.
        ASSERT_EQ(sections->list().size(), 3u);
        const std::vector<std::pair<std::string, int>> expected = {
            {"intro", 0}, {"drop_1", 512}, {"outro", 768}};
        for (std::size_t index = 0; index < expected.size(); ++index) {
            EXPECT_EQ(sections->list()[index].name, expected[index].first);
            EXPECT_EQ(sections->list()[index].firstRow, expected[index].second);
        }
        EXPECT_EQ(sections->endRow(), 896);
        EXPECT_DOUBLE_EQ(sections->endTime(), 26.25);
    }
}

// Sections come from runs of equal codes, so a scene that returns later is a second section and
// needs a name that tells it from the first.
TEST(ShowSections, TheSceneTrackNamesARepeatedSceneAndEndsWhereTheSearchEnds) {
    // room for rows 0 to 99, hall to 149, room again to 199, then the end code; or no end code at all.
    const auto codeAt = [](int row) {
        return row < 100 ? 4.0f : row < 150 ? 5.0f : row < 200 ? 4.0f : -1.0f;
    };
    // Every code but 4 is a hall here, the -1 included, so the second search can name the rows it
    // runs into after row 199.
    const auto nameOf = [](float code) { return std::string(code == 4.0f ? "room" : "hall"); };
    const ShowSections ended = ShowSections::fromSceneTrack({codeAt, nameOf, -1.0f, 1000});
    ASSERT_EQ(ended.list().size(), 3u);
    EXPECT_EQ(ended.list()[2].name, "room_2");
    EXPECT_EQ(ended.list()[2].firstRow, 150);
    EXPECT_EQ(ended.endRow(), 200);

    // No row holds -2, so the search runs to its limit of 300. The code changes at rows 100, 150
    // and 200, which makes four sections, the last from row 200 to 299.
    const ShowSections searched = ShowSections::fromSceneTrack({codeAt, nameOf, -2.0f, 300});
    EXPECT_EQ(searched.list().size(), 4u) << "the end code -1 is then a section of its own";
    EXPECT_EQ(searched.endRow(), 300);

    // Code 4 already stands at row 0, so the show would end before it has a section, and that is
    // refused like an empty list.
    EXPECT_THROW(ShowSections::fromSceneTrack({codeAt, nameOf, 4.0f, 1000}), std::invalid_argument)
        << "ends at row 0";
}

TEST(ShowSections, RefusesListsThatDoNotTileTheShowFromRowZero) {
    // Each list breaks one rule: there is at least one section, the first starts at row 0, each
    // starts where the one before ends (no gap, no overlap), and none has zero rows.
    const std::vector<std::vector<ShowSection>> lists = {
        {},
        {{"late", 64, 64}},
        {{"a", 0, 64}, {"gap", 128, 64}},
        {{"a", 0, 64}, {"overlap", 32, 64}},
        {{"a", 0, 64}, {"empty", 64, 0}},
    };
    for (const auto& list : lists) {
        // The braces matter: ShowSections(list) as a statement would declare a new variable called
        // list instead of building from this one.
        EXPECT_THROW(ShowSections{list}, std::invalid_argument) << list.size() << " sections";
    }
    try {
        ShowSections(std::vector<ShowSection>{{"a", 0, 64}, {"gap", 128, 64}});
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& error) {
        // The message names the first section out of place and both rows: 'a' ends at 0 + 64 = 64,
        // while 'gap' starts at 128.
        EXPECT_STREQ(error.what(),
                     "the show's section 'gap' starts at row 128, not at row 64 where the one before ends");
    }
}

TEST(ShowSections, PlacesAPositionInItsSectionBarBeatAndRow) {
    const ShowSections show = testShow();
    // Bars count from the start of the show, not of the section, so drop_1 opens at bar 8. Row 511
    // is 7 * 64 + 3 * 16 + 15, hence {7, 3, 15}. Adding 0.01 s, a third of a row, stays on the
    // same row. A section excludes its end: 22.5 s is already outro, and 26.25 s is in no section
    // (-1, no name) though it still has a bar.
    const struct {
        double seconds;
        int section;
        const char* name;
        showclock::BarBeatRow at;
    } cases[] = {
        {0.0, 0, "intro", {0, 0, 0}},
        {rowToTime(511), 0, "intro", {7, 3, 15}},
        {15.0, 1, "drop_1", {8, 0, 0}},
        {rowToTime(8 * 64 + 2 * 16 + 5), 1, "drop_1", {8, 2, 5}},
        {rowToTime(8 * 64 + 2 * 16 + 5) + 0.01, 1, "drop_1", {8, 2, 5}},
        {22.5, 2, "outro", {12, 0, 0}},
        {26.25, -1, "", {14, 0, 0}},
    };
    for (const auto& c : cases) {
        const ShowPlace place = show.placeOf(c.seconds);
        EXPECT_EQ(place.sectionIndex, c.section) << c.seconds;
        EXPECT_EQ(place.sectionName, c.name) << c.seconds;
        EXPECT_EQ(place.at.bar, c.at.bar) << c.seconds;
        EXPECT_EQ(place.at.beat, c.at.beat) << c.seconds;
        EXPECT_EQ(place.at.row, c.at.row) << c.seconds;
    }
}

TEST(Transport, KeySequencesLandOnTheGridAndOnSectionStarts) {
    const double end = 26.25;
    // From 1.0 s, which is 2.13 beats, back gives beat 2 and forward beat 3. The cases hold the
    // tolerance between 3 ms (on the beat) and 6 ms (off it). For the previous section, 23.5 s is
    // 1.0 s into outro, more than a beat, so it goes to 22.5; 22.8 s, or exactly one beat in, goes
    // on to 15.0.
    const struct {
        double start;
        std::vector<Key> keys;
        double expected;
    } cases[] = {
        // Beats: between two beats, back lands on the beat passed and forward on the next.
        {0.0, {Key::BeatForward}, beat},
        {1.0, {Key::BeatBack}, beatTime(2)},
        {1.0, {Key::BeatForward}, beatTime(3)},
        {1.0, {Key::BeatBack, Key::BeatBack, Key::BeatBack}, 0.0},
        {1.0, {Key::BeatForward, Key::BeatForward, Key::BeatBack}, beatTime(3)},
        // A position within the tolerance of a beat is on it, on either side; just outside, it is not.
        {beatTime(2) + 0.003, {Key::BeatBack}, beatTime(1)},
        {beatTime(2) - 0.003, {Key::BeatBack}, beatTime(1)},
        {beatTime(2) + 0.003, {Key::BeatForward}, beatTime(3)},
        {beatTime(2) - 0.003, {Key::BeatForward}, beatTime(3)},
        {beatTime(2) + 0.006, {Key::BeatBack}, beatTime(2)},
        {beatTime(2) - 0.006, {Key::BeatForward}, beatTime(2)},
        // Bars land on bar lines.
        {1.0, {Key::BarBack}, 0.0},
        {1.0, {Key::BarForward}, bar},
        {bar, {Key::BarForward}, 2 * bar},
        {bar, {Key::BarBack}, 0.0},
        {16.0, {Key::BarBack, Key::BarBack}, 7 * bar},
        {16.0, {Key::BarForward, Key::BeatForward}, 9 * bar + beat},
        // Clamped at 0 and at the end, where forward stays.
        {0.0, {Key::BeatBack}, 0.0},
        {0.0, {Key::BarBack}, 0.0},
        {0.2, {Key::PreviousSection}, 0.0},
        {26.0, {Key::BeatForward, Key::BeatForward}, end},
        {25.9, {Key::BarForward}, end},
        {end, {Key::BarForward}, end},
        {end, {Key::NextSection}, end},
        {end, {Key::BeatBack}, end - beat},
        // Sections: next to the next start, then the end.
        {0.0, {Key::NextSection}, 15.0},
        {0.0, {Key::NextSection, Key::NextSection, Key::NextSection, Key::NextSection}, end},
        {15.0 - 0.002, {Key::NextSection}, 22.5},
        // Previous: to this section's start when more than a beat in, else to the one before.
        {23.5, {Key::PreviousSection}, 22.5},
        {22.5 + 0.3, {Key::PreviousSection}, 15.0},
        {22.5 + beat, {Key::PreviousSection}, 15.0},
        {23.5, {Key::PreviousSection, Key::PreviousSection}, 15.0},
        {15.0 - 0.002, {Key::PreviousSection}, 0.0},
        {end, {Key::PreviousSection}, 22.5},
        {3.0, {Key::PreviousSection}, 0.0},
        // Home; pausing and looping leave the playhead where it is.
        {20.0, {Key::Home}, 0.0},
        {20.0, {Key::Pause, Key::Loop}, 20.0},
    };
    for (const auto& c : cases) {
        // A new transport for each case, so no pause, loop or remembered landing carries over.
        Transport transport(testShow());
        transport.seek(c.start);
        double position = transport.position();
        for (Key key : c.keys) {
            position = press(transport, key);
            // Compared exactly: the value returned and the value kept must be the same number. The
            // tolerance further down is for expected values reached by other arithmetic.
            EXPECT_EQ(position, transport.position());
        }
        EXPECT_NEAR(position, c.expected, 1e-9) << "from " << c.start << ", " << c.keys.size() << " keys";
    }
}

// While the music plays, the playhead has moved off a line before the next press comes. If back
// then went to the line just passed, repeated presses would stay on it, so the transport has to
// remember where it last landed.
TEST(Transport, BackWhilePlayingWalksBackALinePerPressWithinTheStepItLandedOn) {
    const struct {
        Key back;
        double line;
    } grids[] = {{Key::BeatBack, beat}, {Key::BarBack, bar}};
    for (const auto& grid : grids) {
        Transport transport(testShow());
        // A seek onto a line counts as landing there, so back from 10.4 lines goes to 9 and not to
        // 10. Ten bars are 18.75 s, which leaves room before the end of the show at 14 bars.
        transport.seek(10 * grid.line);
        transport.advance(10 * grid.line + 0.4 * grid.line);  // playing on
        EXPECT_NEAR(press(transport, grid.back), 9 * grid.line, 1e-9) << "from the line it landed on";
        // Now 9.9 lines, still in the step that began at the landing on 9, so back gives 8.
        transport.advance(9 * grid.line + 0.9 * grid.line);
        EXPECT_NEAR(press(transport, grid.back), 8 * grid.line, 1e-9) << "still inside the step it landed on";
        // The last landing was on 8 and playback has since crossed 9, so back at 9.1 is an
        // ordinary press again and gives 9.
        transport.advance(9 * grid.line + 0.1 * grid.line);
        EXPECT_NEAR(press(transport, grid.back), 9 * grid.line, 1e-9) << "played past the next line";
    }
}

TEST(Transport, StartsAtZeroPlayingAndTogglesPauseAndLoop) {
    Transport transport(testShow());
    EXPECT_EQ(transport.position(), 0.0);
    EXPECT_FALSE(transport.isPaused());
    EXPECT_FALSE(transport.isLooping());
    transport.togglePause();
    transport.toggleLoop();
    EXPECT_TRUE(transport.isPaused());
    EXPECT_TRUE(transport.isLooping());
    transport.togglePause();
    transport.toggleLoop();
    EXPECT_FALSE(transport.isPaused());
    EXPECT_FALSE(transport.isLooping());
}

// With the loop on, advance returns the section's start once the position read reaches its end,
// and drops the overshoot: 22.51 gives 15.0, not 15.01.
TEST(Transport, ALoopWrapsAtItsSectionsEndAndFollowsThePlayhead) {
    const struct {
        double start;
        std::vector<Key> keys;
        std::vector<std::pair<double, double>> frames;  // music position read, position returned
    } cases[] = {
        {16.0, {Key::Loop}, {{20.0, 20.0}, {22.49, 22.49}, {22.51, 15.0}, {15.02, 15.02}}},
        {16.0, {Key::Loop}, {{22.5, 15.0}}},
        // The last section wraps at the end of the show instead of stopping there.
        {25.0, {Key::Loop}, {{26.2, 26.2}, {26.3, 22.5}}},
        // A jump to the next section loops that one.
        {16.0, {Key::Loop, Key::NextSection}, {{26.25, 22.5}}},
        // Without the loop, the music plays on into the next section.
        {16.0, {Key::Loop, Key::Loop}, {{22.51, 22.51}}},
    };
    for (const auto& c : cases) {
        Transport transport(testShow());
        transport.seek(c.start);
        for (Key key : c.keys) {
            press(transport, key);
        }
        // The frames of a case go through one transport in order, so 15.02 after the wrap shows
        // that playback goes on from the start without wrapping again.
        for (const auto& [now, expected] : c.frames) {
            EXPECT_NEAR(transport.advance(now), expected, 1e-9) << "from " << c.start << ", music at " << now;
        }
        // Reaching the end of the show pauses the transport; a wrap in the last section must not.
        EXPECT_FALSE(transport.isPaused());
    }
}

// What a music that wraps by itself is told to loop, and what advance does with the position it reads back
// after a wrap: takes it as it is.
TEST(Transport, TheLoopedSectionIsTheOneThePlayheadIsInAndAWrappedMusicIsFollowed) {
    // The looped section is found from the playhead, not fixed when the loop is switched on. From
    // 16.0 s, 1.0 s into drop_1, the first PreviousSection goes to 15.0 and the second to 0.0, so
    // intro loops. Pausing does not switch the loop off.
    const struct {
        double start;
        std::vector<Key> keys;
        const char* looped;  // null: none
    } cases[] = {
        {16.0, {}, nullptr},
        {16.0, {Key::Loop}, "drop_1"},
        {16.0, {Key::Loop, Key::Loop}, nullptr},
        {3.0, {Key::Loop}, "intro"},
        {16.0, {Key::Loop, Key::NextSection}, "outro"},
        {16.0, {Key::Loop, Key::PreviousSection, Key::PreviousSection}, "intro"},
        {16.0, {Key::Pause, Key::Loop}, "drop_1"},
        // The end of the show is no section.
        {26.25, {Key::Loop}, nullptr},
    };
    for (const auto& c : cases) {
        Transport transport(testShow());
        transport.seek(c.start);
        for (Key key : c.keys) {
            press(transport, key);
        }
        const ShowSection* looped = transport.loopedSection();
        if (c.looped == nullptr) {
            // The message reads looped->name only when the check fails, and then looped is not
            // null.
            EXPECT_EQ(looped, nullptr) << "from " << c.start << ": " << looped->name;
        } else {
            // Has to stop the test on null, because the next line reads through the pointer.
            ASSERT_NE(looped, nullptr) << "from " << c.start;
            EXPECT_EQ(looped->name, c.looped) << "from " << c.start;
        }
    }
    // drop_1 (15 to 22.5 s) looped by the music itself: from just before its end to just after its start.
    Transport transport(testShow());
    transport.seek(22.4);
    transport.toggleLoop();
    EXPECT_EQ(transport.advance(22.49), 22.49);
    // The position falls from 22.49 to 15.01, both inside drop_1. Sending it back to 15.0 would
    // make a second jump after the music's own.
    EXPECT_EQ(transport.advance(15.01), 15.01) << "a wrap the music made is followed, not undone";
    EXPECT_EQ(transport.loopedSection()->name, "drop_1");
}

TEST(Transport, ThePlayheadNeverLeavesTheShow) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        double asked;
        double expected;
    } cases[] = {{-5.0, 0.0}, {-1.0, 0.0}, {nan, 0.0}, {100.0, 26.25}, {infinity, 26.25}, {12.3, 12.3}};
    // Seek and advance clamp alike: below 0 gives 0, past the end gives 26.25. NaN gives 0, which
    // needs care in any rewrite, as each ordered comparison with NaN is false.
    for (const auto& c : cases) {
        Transport seeking(testShow());
        EXPECT_NEAR(seeking.seek(c.asked), c.expected, 1e-9) << c.asked;
        Transport advancing(testShow());
        EXPECT_NEAR(advancing.advance(c.asked), c.expected, 1e-9) << c.asked;
        // Advancing pauses exactly when it arrives at the end. The comparison is exact because
        // 26.25 has no rounding in a double.
        EXPECT_EQ(advancing.isPaused(), c.expected == 26.25) << "the end pauses: " << c.asked;
    }
    Transport atEnd(testShow());
    EXPECT_EQ(atEnd.advance(26.25), 26.25) << "reaching the end is no seek";
    EXPECT_TRUE(atEnd.isPaused());
}

TEST(ParsePosition, ReadsSecondsBarBeatAndSectionNames) {
    const ShowSections show = testShow();
    // Leading zeros and exponents are read: 00013:3 is 13 bars (24.375 s) plus 3 beats (1.40625
    // s). 14:0 is the end itself and still allowed.
    const struct {
        const char* text;
        double seconds;
    } cases[] = {
        {"12.5", 12.5},   {"0", 0.0},
        {"1e1", 10.0},    {"-0", 0.0},
        {"26.25", 26.25}, {"0:0", 0.0},
        {"8:0", 15.0},    {"8:2", 15.0 + 2 * beat},
        {"14:0", 26.25},  {"00013:3", 24.375 + 1.40625},
        {"intro", 0.0},   {"drop_1", 15.0},
        {"outro", 22.5},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(parsePosition(c.text, show), c.seconds, 1e-9) << c.text;
    }
    // Exact, so seconds must not be snapped to a row or passed through rows and back.
    EXPECT_EQ(parsePosition("12.5", show), 12.5) << "seconds as given";
    // The tolerance check above cannot tell -0.0 from 0.0, so the sign is checked by itself.
    EXPECT_EQ(std::signbit(parsePosition("-0", show)), false);
}

TEST(ParsePosition, RefusesEverythingElseWithOneLineNamingTheText) {
    const ShowSections show = testShow();
    const std::string forms = "(seconds, BAR:BEAT or a section's name)";
    // The form is judged first, then the beat, then the end of the show. 1e400 does not fit a
    // double and is a bad position, while the huge bar number has a good form and is past the end;
    // its rows, 64 times as many, would overflow 64 bits, so it must not be multiplied as an
    // integer unchecked.
    const struct {
        const char* text;
        std::string message;
    } cases[] = {
        {"x", "bad position 'x' " + forms},
        {"", "bad position '' " + forms},
        {"-1", "bad position '-1' " + forms},
        {"inf", "bad position 'inf' " + forms},
        {"nan", "bad position 'nan' " + forms},
        {"1e400", "bad position '1e400' " + forms},
        {"12.5s", "bad position '12.5s' " + forms},
        {" 12", "bad position ' 12' " + forms},
        {"drop_2", "bad position 'drop_2' " + forms},
        {"Intro", "bad position 'Intro' " + forms},
        {"1:", "bad position '1:' " + forms},
        {":1", "bad position ':1' " + forms},
        {"1:2:3", "bad position '1:2:3' " + forms},
        {"-1:0", "bad position '-1:0' " + forms},
        {"1.5:0", "bad position '1.5:0' " + forms},
        {"1:4", "bad position '1:4' (the beat is 0 to 3)"},
        {"1:-1", "bad position '1:-1' (the beat is 0 to 3)"},
        {"26.3", "position 26.3 is past the end of the show (26.25 s)"},
        {"200", "position 200 is past the end of the show (26.25 s)"},
        {"14:1", "position 14:1 is past the end of the show (26.25 s)"},
        {"999999999999999999:0", "position 999999999999999999:0 is past the end of the show (26.25 s)"},
    };
    for (const auto& c : cases) {
        try {
            parsePosition(c.text, show);
            ADD_FAILURE() << "'" << c.text << "': no exception";
        } catch (const std::invalid_argument& error) {
            // One side is a std::string, so this compares the text; where both sides are char
            // pointers the tests use EXPECT_STREQ.
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

TEST(ParsePosition, WritesTheEndOfTheShowAsAReaderWould) {
    // The end is written with at most three decimals and no trailing zeros: 4864 rows are 142.5 s,
    // 2048 rows are 60 s, and one row, 0.029296875 s, becomes 0.029.
    const struct {
        int endRow;
        const char* message;
    } cases[] = {
        {4864, "position 1000 is past the end of the show (142.5 s)"},
        {64, "position 1000 is past the end of the show (1.875 s)"},
        {2048, "position 1000 is past the end of the show (60 s)"},
        {1, "position 1000 is past the end of the show (0.029 s)"},
    };
    for (const auto& c : cases) {
        try {
            // A single section from row 0 sets the show's length directly, and each end lies well
            // before 1000 s.
            parsePosition("1000", ShowSections(std::vector<ShowSection>{{"only", 0, c.endRow}}));
            ADD_FAILURE() << c.endRow << ": no exception";
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

}  // namespace
