/*
 * Checks that each kind of key edit on a timeline text changes just the lines it should and that
 * the result parses to the intended keys. Edits are wrapped as functions from text to
 * TimelineEdit, so a table row can hold one beside its expected outcome and a loop can run them
 * all. For successful edits, expectEdit applies the expected line change to a copy of `show`,
 * compares whole texts, then parses the edited text for its keys. Refusals and line-end handling
 * have tables that name the text to edit in each row. No state passes between rows: each edit
 * starts from an unedited text.
 */
#include "timeline_edit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// EXPECT_EQ on two vectors needs an operator== for their elements, which this supplies. Floats
// compare by value, so 0 and -0 count as equal.
struct Key {
    std::int32_t row;
    float value;
    std::int32_t type;
    bool operator==(const Key&) const = default;
};

// Goes through the parser, so the copies a repeat makes come out as keys too: camera_pos_z in
// `show` has three key lines but yields seven keys.
std::vector<Key> keysOf(std::string_view text, const std::string& track) {
    for (const TimelineTrack& read : parseTimeline(text, "t.timeline").tracks) {
        if (read.name == track) {
            std::vector<Key> keys;
            for (const sync_key& key : read.keys) {
                keys.push_back({key.row, key.value, key.type});
            }
            return keys;
        }
    }
    // A misspelt track name would otherwise look like a track without keys, so it is reported
    // before the empty list goes back.
    ADD_FAILURE() << "no track " << track;
    return {};
}

// Makes owned strings of the views, because expectEdit erases and inserts lines among them.
std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines;
    for (const std::string_view line : splitLines(text)) {
        lines.emplace_back(line);
    }
    return lines;
}

// Puts a line end between lines and none after the last. A text that ends in a line end therefore
// needs an empty last element, which is why `show` counts an empty line at its end.
std::string textOf(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text += (i > 0 ? "\n" : "") + lines[i];
    }
    return text;
}

// A choreography as authors write them: comments, a blank line, aligned columns, BAR:BEAT:ROW and plain rows,
// a repeated push and a track without keys.
constexpr const char* show =
    "# the sofa: a push in on every downbeat\n"  // 1
    "track camera_pos_x\n"                       // 2
    "0:0:0    0.5    linear   # wide\n"          // 3
    "1:0:0    0.75   smooth\n"                   // 4
    "\n"                                         // 5
    "2:0:0    -0.25  step\n"                     // 6
    "track camera_pos_z\n"                       // 7
    "# the push, every bar up to bar 3\n"        // 8
    "0:0:0    2.5    linear\n"                   // 9
    "0:0:3    2.35   smooth\n"                   // 10
    "repeat   1:0:0  3:0:0\n"                    // 11
    "3:0:0    2      smooth\n"                   // 12
    "track fov\n"                                // 13
    "8      60.0   linear\n"                     // 14
    "96     45   ramp\n"                         // 15
    "track empty\n";                             // 16, and an empty 17

using Edit = std::function<TimelineEdit(std::string_view)>;

// Like the other makers below, it captures its arguments by value, so the function can run after
// the maker has returned. Of `track` only the pointer is copied, so it must point to something
// lasting, such as the literals in the tables.
Edit inserting(const char* track, sync_key key) {
    return [=](std::string_view text) { return insertKey(text, "t.timeline", track, key); };
}
Edit deleting(const char* track, int row) {
    return [=](std::string_view text) { return deleteKey(text, "t.timeline", track, row); };
}
// `row` finds the key as parsed, so it may be the row of a copy that a repeat made; `toRow` is
// where that same copy should end up.
Edit moving(const char* track, int row, int toRow) {
    return [=](std::string_view text) { return moveKey(text, "t.timeline", track, row, toRow); };
}
Edit settingValue(const char* track, int row, float value) {
    return [=](std::string_view text) { return setKeyValue(text, "t.timeline", track, row, value); };
}
// `type` is a plain int, which lets the refusal table pass 4, a number outside the four
// interpolations.
Edit settingType(const char* track, int row, int type) {
    return [=](std::string_view text) { return setKeyInterpolation(text, "t.timeline", track, row, type); };
}

// What an edit does to the lines of `show`: the line it removes (0: none), then the line it puts in at
// `inserted` of the new text (0: none). A rewritten line is both, at the same number.
struct LineChange {
    int removed = 0;
    int inserted = 0;
    const char* content = "";
    // The line number the edit should report: where the key's line now stands or, after a delete,
    // where it stood. For {3, 6} that is 6, for removal(4) it is 4.
    int line() const { return inserted > 0 ? inserted : removed; }
};
LineChange rewrite(int line, const char* content) {
    return {line, line, content};
}
LineChange insertion(int line, const char* content) {
    return {0, line, content};
}
LineChange removal(int line) {
    return {line, 0, ""};
}

// An edit of `show`, its change of lines, its note and the edited track's keys read back, as key lines
// parted by " / ".
struct EditCase {
    const char* what;
    Edit edit;
    LineChange change;
    const char* note;
    const char* track;
    // The whole track after the edit, with the copies of repeats written out and in plain rows
    // whatever the text uses: 1:0:8 is listed as 72.
    const char* keys;
};

// Builds a small timeline from the " / " notation and lets the parser read it, so a value such as
// 0.8 is rounded to the same float on the expected and the actual side.
std::vector<Key> keysOfLines(std::string lines) {
    // Each pass replaces the first separator left, so starting the search over ends once none
    // remains.
    for (std::size_t at = lines.find(" / "); at != std::string::npos; at = lines.find(" / ")) {
        lines.replace(at, 3, "\n");
    }
    return keysOf("track t\n" + lines, "t");
}

void expectEdit(const EditCase& c) {
    SCOPED_TRACE(c.what);
    // An exception from the edit leaves this function and ends the test, so later rows do not run.
    const TimelineEdit edit = c.edit(show);
    std::vector<std::string> expected = linesOf(show);
    // The removal comes first because `removed` counts lines in the old text and `inserted` in the
    // new one. For {3, 6} the third line goes, the lines below move up by one, and the moved key
    // goes in behind the 2:0:0 key, which is now fifth.
    if (c.change.removed > 0) {
        expected.erase(expected.begin() + c.change.removed - 1);
    }
    if (c.change.inserted > 0) {
        expected.insert(expected.begin() + c.change.inserted - 1, c.change.content);
    }
    // Comparing the whole text also catches a changed space, comment or blank line far from the
    // edited key.
    EXPECT_EQ(edit.text, textOf(expected));
    EXPECT_EQ(edit.line, c.change.line());
    // The tables expect an empty note when a single key is affected, and one naming the repeat
    // when copies follow.
    EXPECT_EQ(edit.note, c.note);
    EXPECT_EQ(keysOf(edit.text, c.track), keysOfLines(c.keys));
}

// No repeat covers these keys, so an edit touches one line. A move that keeps the order rewrites
// the line in place; a move past other keys takes the line along with its comment, since the
// parser wants rows to rise. Setting 60 where the text says 60.0 leaves the spelling alone.
TEST(TimelineEdit, ChangesOnlyTheKeysLineOrAddsOrRemovesOne) {
    // A rewritten word keeps the spaces around it, so 0.8 for 0.75 pulls the interpolation one
    // column left. An inserted key is padded to its neighbour's columns instead: 0.6 gets four
    // spaces where 0.75 has three. Positions keep the notation in use, with 64 rows to a bar and
    // 16 to a beat: 150 is 2 * 64 + 1 * 16 + 6, written 2:1:6, while fov takes plain rows. The
    // track without keys gets the columns of the last fov key above it.
    const EditCase cases[] = {
        {"a value, in place of its word", settingValue("camera_pos_x", 64, 0.8f),
         rewrite(4, "1:0:0    0.8   smooth"), "", "camera_pos_x",
         "0 0.5 linear / 64 0.8 smooth / 128 -0.25 step"},
        {"a longer value keeps the spacing and the comment", settingValue("camera_pos_x", 0, 1.25f),
         rewrite(3, "0:0:0    1.25    linear   # wide"), "", "camera_pos_x",
         "0 1.25 linear / 64 0.75 smooth / 128 -0.25 step"},
        {"a value that reads the same stays as written", settingValue("fov", 8, 60.0f),
         rewrite(14, "8      60.0   linear"), "", "fov", "8 60 linear / 96 45 ramp"},
        {"an interpolation", settingType("camera_pos_x", 128, KEY_RAMP), rewrite(6, "2:0:0    -0.25  ramp"),
         "", "camera_pos_x", "0 0.5 linear / 64 0.75 smooth / 128 -0.25 ramp"},
        {"a move between its neighbours, as BAR:BEAT:ROW", moving("camera_pos_x", 64, 72),
         rewrite(4, "1:0:8    0.75   smooth"), "", "camera_pos_x",
         "0 0.5 linear / 72 0.75 smooth / 128 -0.25 step"},
        {"a move between its neighbours, as a row", moving("fov", 96, 100), rewrite(15, "100     45   ramp"),
         "", "fov", "8 60 linear / 100 45 ramp"},
        {"a move past two keys takes the line to its place", moving("camera_pos_x", 0, 150),
         LineChange{3, 6, "2:1:6    0.5    linear   # wide"}, "", "camera_pos_x",
         "64 0.75 smooth / 128 -0.25 step / 150 0.5 linear"},
        {"a key between two, in their columns", inserting("camera_pos_x", {96, 0.6f, KEY_SMOOTH}),
         insertion(5, "1:2:0    0.6    smooth"), "", "camera_pos_x",
         "0 0.5 linear / 64 0.75 smooth / 96 0.6 smooth / 128 -0.25 step"},
        {"a key after the last", inserting("camera_pos_x", {200, 1.0f, KEY_STEP}),
         insertion(7, "3:0:8    1      step"), "", "camera_pos_x",
         "0 0.5 linear / 64 0.75 smooth / 128 -0.25 step / 200 1 step"},
        {"a key before the first, as rows", inserting("fov", {0, 1.5f, KEY_STEP}),
         insertion(14, "0      1.5    step"), "", "fov", "0 1.5 step / 8 60 linear / 96 45 ramp"},
        {"a key of a track without keys, after its line", inserting("empty", {0, 1.0f, KEY_LINEAR}),
         insertion(17, "0      1    linear"), "", "empty", "0 1 linear"},
        {"a delete", deleting("camera_pos_x", 64), removal(4), "", "camera_pos_x",
         "0 0.5 linear / 128 -0.25 step"},
        {"a delete of a track's last key", deleting("fov", 96), removal(15), "", "fov", "8 60 linear"},
    };
    for (const EditCase& c : cases) {
        expectEdit(c);
    }
}

// The repeat has a period of 64 rows and ends before row 192, so 64, 67, 128 and 131 exist only as
// copies of 0 and 3. A move of a copy is carried back as a distance: 131 to 133 adds 2, so the
// source goes from 3 to 5 and the other copies shift by 2 as well.
TEST(TimelineEdit, EditsARepeatedKeyAtItsSourceSoEveryCopyFollows) {
    // A key put at 72 lies among the copies, so it is written at 72 - 64 = 8, ahead of the repeat.
    // Row 150 is before the repeat's end but after its last copy at 131, so it gets a line of its
    // own behind the repeat. A note counts lines in the edited text, except for a deleted line,
    // which keeps its old number.
    const EditCase cases[] = {
        {"a copy's value", settingValue("camera_pos_z", 67, 2.4f), rewrite(10, "0:0:3    2.4   smooth"),
         "line 10, repeated by line 11: every copy changes", "camera_pos_z",
         "0 2.5 linear / 3 2.4 smooth / 64 2.5 linear / 67 2.4 smooth / 128 2.5 linear / 131 2.4 smooth / "
         "192 2 smooth"},
        {"the source's value", settingValue("camera_pos_z", 3, 2.4f), rewrite(10, "0:0:3    2.4   smooth"),
         "line 10, repeated by line 11: every copy changes", "camera_pos_z",
         "0 2.5 linear / 3 2.4 smooth / 64 2.5 linear / 67 2.4 smooth / 128 2.5 linear / 131 2.4 smooth / "
         "192 2 smooth"},
        {"a copy moved by two rows moves its source by two", moving("camera_pos_z", 131, 133),
         rewrite(10, "0:0:5    2.35   smooth"), "line 10, repeated by line 11: every copy moves",
         "camera_pos_z",
         "0 2.5 linear / 5 2.35 smooth / 64 2.5 linear / 69 2.35 smooth / 128 2.5 linear / 133 2.35 smooth / "
         "192 2 smooth"},
        {"a copy moved past another key of its phrase", moving("camera_pos_z", 64, 69),
         LineChange{9, 10, "0:0:5    2.5    linear"}, "line 10, repeated by line 11: every copy moves",
         "camera_pos_z",
         "3 2.35 smooth / 5 2.5 linear / 67 2.35 smooth / 69 2.5 linear / 131 2.35 smooth / 133 2.5 linear / "
         "192 2 smooth"},
        {"a copy deleted deletes its source", deleting("camera_pos_z", 64), removal(9),
         "deleted line 9, repeated by line 10: every copy goes", "camera_pos_z",
         "3 2.35 smooth / 67 2.35 smooth / 131 2.35 smooth / 192 2 smooth"},
        {"a key inserted among the copies goes into the phrase",
         inserting("camera_pos_z", {72, 2.2f, KEY_LINEAR}), insertion(11, "0:0:8    2.2    linear"),
         "line 11, repeated by line 12: every copy gets the key", "camera_pos_z",
         "0 2.5 linear / 3 2.35 smooth / 8 2.2 linear / 64 2.5 linear / 67 2.35 smooth / 72 2.2 linear / 128 "
         "2.5 linear / 131 2.35 smooth / 136 2.2 linear / 192 2 smooth"},
        {"a key after the last copy is a key of its own", inserting("camera_pos_z", {150, 2.2f, KEY_LINEAR}),
         insertion(12, "2:1:6    2.2    linear"), "", "camera_pos_z",
         "0 2.5 linear / 3 2.35 smooth / 64 2.5 linear / 67 2.35 smooth / 128 2.5 linear / 131 2.35 smooth / "
         "150 2.2 linear / 192 2 smooth"},
        {"the key after the repeat is no copy", settingType("camera_pos_z", 192, KEY_STEP),
         rewrite(12, "3:0:0    2      step"), "", "camera_pos_z",
         "0 2.5 linear / 3 2.35 smooth / 64 2.5 linear / 67 2.35 smooth / 128 2.5 linear / 131 2.35 smooth / "
         "192 2 step"},
    };
    for (const EditCase& c : cases) {
        expectEdit(c);
    }
}

// The message must lead to the place to look at: the line of the key concerned, the repeat's line
// when one of its rules would break, the track's line when there is no key to point at, and the
// end of the text when the track itself is missing.
TEST(TimelineEdit, RefusesAnEditAtTheLineAtFault) {
    // With a repeat, both the source and its copies have to fit after the shift. Under `repeat 10
    // 25`, moving 10 to 13 puts the source at 3 and the second copy at 23, past the next key at
    // 22. Under `repeat 64 120`, moving 114 to 125 puts that copy beyond the end. In `show`,
    // moving the copy at 64 to 60 would take its source from 0 to -4.
    const struct {
        const char* text;
        Edit edit;
        const char* error;
    } cases[] = {
        {"track a\n0 1 cubic\n", deleting("a", 0), "t.timeline:2: unknown interpolation 'cubic'"},
        {show, inserting("camera_fov", {0, 1.0f, KEY_STEP}),
         "t.timeline:17: no track camera_fov in the file (a 'track camera_fov' line declares it)"},
        {show, deleting("camera_pos_x", 65), "t.timeline:2: track camera_pos_x: no key at row 65"},
        {show, settingValue("camera_pos_z", 68, 1.0f), "t.timeline:7: track camera_pos_z: no key at row 68"},
        {show, inserting("camera_pos_x", {64, 1.0f, KEY_STEP}),
         "t.timeline:4: track camera_pos_x: a key is already at row 64 (line 4)"},
        {show, inserting("camera_pos_z", {67, 1.0f, KEY_STEP}),
         "t.timeline:11: track camera_pos_z: a key is already at row 67 (a copy of line 10)"},
        {show, moving("camera_pos_x", 0, 128),
         "t.timeline:6: track camera_pos_x: a key is already at row 128 (line 6), where the key at row 0 "
         "would move"},
        {show, inserting("camera_pos_x", {-4, 1.0f, KEY_STEP}),
         "t.timeline:2: track camera_pos_x: row -4 is before row 0"},
        {show, moving("camera_pos_x", 64, -1), "t.timeline:4: track camera_pos_x: row -1 is before row 0"},
        {show, moving("camera_pos_z", 64, 60),
         "t.timeline:9: track camera_pos_z: moving the copy at row 64 to row 60 would move this key, its "
         "source, to row -4, before row 0"},
        {show, settingValue("camera_pos_x", 0, NAN),
         "t.timeline:3: track camera_pos_x: value nan is not finite"},
        {show, inserting("fov", {0, INFINITY, KEY_STEP}),
         "t.timeline:13: track fov: value inf is not finite"},
        {show, settingType("camera_pos_x", 0, 4),
         "t.timeline:3: track camera_pos_x: interpolation 4 is none of 0 to 3 (step, linear, smooth, ramp)"},
        // The repeat's rules, at the repeat's line.
        {show, moving("camera_pos_z", 3, 70),
         "t.timeline:11: track camera_pos_z: period of 64 rows would not be longer than the 70 rows of the "
         "keys it repeats"},
        {show, moving("camera_pos_z", 192, 100),
         "t.timeline:11: track camera_pos_z: a key at row 100 would not come after the last key this repeat "
         "makes, at row 131"},
        {"track a\n0 1 step\nrepeat 10 25\n22 2 step\n", moving("a", 10, 13),
         "t.timeline:3: track a: its copies would reach row 23, not before the key of line 4 at row 22"},
        {"track a\n0 1 step\n50 2 step\nrepeat 64 120\n", moving("a", 114, 125),
         "t.timeline:4: track a: the copy moved to row 125 would be at or after this repeat's end, row 120"},
        {"track a\n0 1 step\nrepeat 10 25\n", deleting("a", 10),
         "t.timeline:3: track a: nothing would be left to repeat without the key of line 2 (delete the "
         "repeat first)"},
    };
    for (const auto& c : cases) {
        try {
            // The returned edit is dropped: getting past this call already means the refusal did
            // not come.
            c.edit(c.text);
            ADD_FAILURE() << c.error << ": no error";
        } catch (const TimelineError& error) {
            // rfind from position 0 can match only at the start, so this tests for a prefix and a
            // message may go on after the expected words.
            EXPECT_EQ(std::string(error.what()).rfind(c.error, 0), 0u)
                << "got \"" << error.what() << "\", expected it to start with \"" << c.error << "\"";
        }
    }
}

TEST(TimelineEdit, KeepsTheByteOrderMarkLineEndsAndAMissingLastLineEnd) {
    // A new line takes the line end the text uses. Where the last line has none, a key added
    // behind it gets the separator in front and stays unterminated, and deleting that last line
    // takes the separator before it away too.
    const struct {
        const char* text;
        Edit edit;
        const char* expected;
    } cases[] = {
        {"\xEF\xBB\xBFtrack a\r\n0 1 step\r\n16 2 step\r\n", inserting("a", {8, 1.5f, KEY_LINEAR}),
         "\xEF\xBB\xBFtrack a\r\n0 1 step\r\n8 1.5 linear\r\n16 2 step\r\n"},
        {"\xEF\xBB\xBFtrack a\r\n0 1 step # in\r\n16 2 step\r\n", settingValue("a", 0, 3.0f),
         "\xEF\xBB\xBFtrack a\r\n0 3 step # in\r\n16 2 step\r\n"},
        {"track a\r\n0 1 step\r\n16 2 step", deleting("a", 16), "track a\r\n0 1 step"},
        {"track a\r\n0 1 step\r\n16 2 step", inserting("a", {20, 3.0f, KEY_STEP}),
         "track a\r\n0 1 step\r\n16 2 step\r\n20 3 step"},
        {"track a\n0 1 step\n16 2 step", moving("a", 0, 20), "track a\n16 2 step\n20 1 step"},
        {"track a", inserting("a", {0, 1.0f, KEY_STEP}), "track a\n0 1 step"},
        // A tab lands where the author's editor puts it, so it is copied as it is.
        {"track a\n\t0\t1\tstep\n", inserting("a", {16, 2.0f, KEY_RAMP}),
         "track a\n\t0\t1\tstep\n\t16\t2\tramp\n"},
    };
    for (const auto& c : cases) {
        const TimelineEdit edit = c.edit(c.text);
        // Only the text is checked here, byte for byte, because parsed keys would not show a lost
        // mark or a changed line end.
        EXPECT_EQ(edit.text, c.expected);
    }
}

}  // namespace
