// The arrangement: sections one after another, each section's choreography moved to its first row, "scene"
// keyed with each section's code and -1 after the last, and every mistake named by file and line.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "arrangement_text.h"

namespace {

std::function<std::string(const std::string&)> files(std::map<std::string, std::string> texts) {
    return [texts](const std::string& name) {
        const auto found = texts.find(name);
        if (found == texts.end()) {
            throw std::runtime_error("cannot read " + name);
        }
        return found->second;
    };
}

std::vector<std::pair<int, float>> keysOf(const Timeline& timeline, const std::string& name) {
    for (const TimelineTrack& track : timeline.tracks) {
        if (track.name == name) {
            std::vector<std::pair<int, float>> keys;
            for (const sync_key& key : track.keys) {
                keys.push_back({key.row, key.value});
            }
            return keys;
        }
    }
    return {};
}

TEST(Arrangement, SectionsFollowEachOtherAndTheirKeysMoveWithThem) {
    const Arrangement arrangement = parseArrangement(
        "# name bars scene choreography\n"
        "intro   2  4  room.timeline\n"
        "\n"
        "title   1  5  -      # no keys\n"
        "again   4  4  room.timeline\n",
        "show.arrangement");
    ASSERT_EQ(arrangement.sections.size(), 3u);
    EXPECT_EQ(arrangement.sections[2].firstRow, 3 * 64);
    EXPECT_EQ(arrangement.sections[2].line, 5);
    EXPECT_EQ(arrangement.endRow, 7 * 64);

    const Timeline show = compileArrangement(
        arrangement, files({{"room.timeline", "track camera_pos_x\n0 1 linear\n1:0:0 2 step\n"}}));
    EXPECT_EQ(keysOf(show, "scene"),
              (std::vector<std::pair<int, float>>{{0, 4.0f}, {128, 5.0f}, {192, 4.0f}, {448, -1.0f}}));
    EXPECT_EQ(keysOf(show, "camera_pos_x"),
              (std::vector<std::pair<int, float>>{{0, 1.0f}, {64, 2.0f}, {192, 1.0f}, {256, 2.0f}}));
    EXPECT_EQ(show.tracks.front().name, "scene");
}

TEST(Arrangement, NamesTheFileAndLineOfEveryMistake) {
    const std::map<std::string, std::string> choreography = {
        {"late.timeline", "track a\n0 1 step\n\ntrack b\n2:0:0 1 step\n"},
        {"scene.timeline", "track scene\n0 4 step\n"},
        {"broken.timeline", "track a\n0 1 sideways\n"},
        {"repeated.timeline", "track a\n0 1 step\nrepeat 1:0:0 4:0:0\n"},
        {"midway.timeline", "track a\n0 1 step\n3:0:0 1 step\n1:0:0 2 step\n"},
    };
    const struct {
        const char* arrangement;
        const char* error;
    } cases[] = {
        {"intro 8 4\n", "show:1: expected NAME BARS SCENE CHOREOGRAPHY"},
        {"intro 8 4 - extra\n", "show:1: expected NAME BARS SCENE CHOREOGRAPHY"},
        {"# only a comment\n", "show:2: no sections"},
        {"intro eight 4 -\n", "show:1: bad length 'eight' (a number of bars, 1 to 3840)"},
        {"intro 0 4 -\n", "show:1: bad length '0' (a number of bars, 1 to 3840)"},
        {"intro 8 4.5 -\n", "show:1: bad scene code '4.5' (a whole number, not -1)"},
        {"intro 8 -1 -\n", "show:1: bad scene code '-1' (a whole number, not -1)"},
        {"intro 8 4 -\nintro 8 5 -\n", "show:2: section intro again (first at line 1)"},
        {"intro 2 4 late.timeline\n",
         "late.timeline:5: track b: key at row 128 lies outside its 2-bar section intro (rows 0 to 127)"},
        // The key past the end is at fault, not the next one that comes before it.
        {"intro 2 4 midway.timeline\n",
         "midway.timeline:3: track a: key at row 192 lies outside its 2-bar section intro (rows 0 to 127)"},
        // A key made by a repeat is the repeat line's.
        {"intro 2 4 repeated.timeline\n", "repeated.timeline:3: track a: key at row 128 lies outside"},
        // Two hours at most, so that a mistyped length never becomes days of music and frames.
        {"intro 3841 4 -\n", "show:1: bad length '3841' (a number of bars, 1 to 3840)"},
        {"intro 100000 4 -\n", "show:1: bad length '100000' (a number of bars, 1 to 3840)"},
        {"intro 3000 4 -\nverse 841 4 -\n",
         "show:2: section verse ends the show at bar 3841, past the 3840 bars (two hours) a show may last"},
        {"intro 2 4 scene.timeline\n",
         "scene.timeline:1: the arrangement keys \"scene\"; a choreography must not"},
        {"intro 2 4 broken.timeline\n", "broken.timeline:2:"},
        {"intro 2 4 missing.timeline\n", "cannot read missing.timeline"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arrangement);
        try {
            compileArrangement(parseArrangement(c.arrangement, "show"), files(choreography));
            ADD_FAILURE() << "accepted";
        } catch (const std::exception& error) {
            EXPECT_EQ(std::string(error.what()).rfind(c.error, 0), 0u) << error.what();
        }
    }
}

// Held to what the show's scenes read and show, a misspelt track and a code of no scene are refused at their
// lines; without rules (a tool that compiles any timeline) both pass.
TEST(Arrangement, RulesRefuseATrackNoSceneReadsAndACodeOfNoScene) {
    const auto choreography =
        files({{"room.timeline", "track camera_pos_x\n0 1 step\n\ntrack camera_pos_xx\n0 2 step\n"},
               {"fine.timeline", "track camera_pos_x\n0 1 step\n"}});
    const ArrangementRules rules{{"scene", "camera_pos_x"}, {4.0f, 5.0f}};
    const struct {
        const char* arrangement;
        const char* error;  // null: compiles
    } cases[] = {
        {"intro 2 4 room.timeline\n", "room.timeline:4: unknown track camera_pos_xx: no scene reads it"},
        {"intro 2 4 fine.timeline\ntitle 1 3 -\n",
         "show:2: section title: scene code 3 is no scene's (4, 5)"},
        {"intro 2 4 fine.timeline\ntitle 1 5 -\n", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arrangement);
        const Arrangement arrangement = parseArrangement(c.arrangement, "show");
        EXPECT_NO_THROW(compileArrangement(arrangement, choreography));
        try {
            compileArrangement(arrangement, choreography, rules);
            EXPECT_EQ(c.error, nullptr) << "accepted";
        } catch (const TimelineError& error) {
            ASSERT_NE(c.error, nullptr) << error.what();
            EXPECT_EQ(std::string(error.what()), c.error);
        }
    }
}

// Some editors start a UTF-8 file with a byte order mark; it is not part of the first line.
TEST(Arrangement, ReadsTextThatStartsWithAByteOrderMark) {
    const std::string mark = "\xEF\xBB\xBF";
    const Arrangement arrangement = parseArrangement(mark + "intro 2 4 moves.timeline\n", "show");
    ASSERT_EQ(arrangement.sections.size(), 1u);
    EXPECT_EQ(arrangement.sections[0].name, "intro");
    const Timeline show =
        compileArrangement(arrangement, files({{"moves.timeline", mark + "track a\n0 1 step\n"}}));
    ASSERT_EQ(show.tracks.size(), 2u);
    EXPECT_EQ(show.tracks[1].name, "a");
}

}  // namespace
