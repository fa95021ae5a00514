// Key edits made on timeline text (timeline_text.h) as the smallest change to it, so that an edit made from
// the player leaves the author's file as the author wrote it: comments, blank lines, the order of the lines,
// their spacing, a byte order mark, CRLF line ends and a last line without a line end all stay.
//
// Text in, text out: nothing here reads or writes a file, and nothing is kept between calls. The caller
// writes the new text back to its file and reloads it as any save. Rows are those of the file as written
// (a choreography file's count from its section's start).
//
// What each edit changes:
//   - setKeyValue, setKeyInterpolation: that one word of the key's line, the value written as the shortest
//     text that reads back to the same float. A word that already reads as the new value is kept.
//   - moveKey: the position word, in the style the line uses (BAR:BEAT:ROW or a row). A key that passes other
//     keys of its track takes its line to its place in row order: the one edit that changes two lines.
//   - insertKey: one new line among the track's key lines in row order, laid out as the key line beside it
//     (its position style, its columns); a track without keys gets it right after its 'track' line. The
//     track must be declared already: tracks are the author's to declare, never added here.
//   - deleteKey: exactly the key's line.
// A key that a repeat line copies is edited at its source, the key line it was copied from: moving a copy
// by N rows moves the source by N rows, so every copy moves; deleting a copy deletes the source line;
// setting a copy's value sets the source's. A key inserted where a repeat's keys lie goes into the repeated
// keys at the row it has in its copy, so that every copy gets it. A key stays with its repeat: an edit
// that would take it out, or break the repeat's rules (the period longer than the keys it repeats, rows
// strictly increasing), is refused at the repeat's line. Whenever an edit changes keys beyond the one asked
// for, through a repeat, the edit's note says so.
//
// Every edit reads its result back (parseTimeline) and throws unless it reads as exactly the keys intended.
// Errors are TimelineError, "FILE:LINE: message", naming the line at fault: the parser's own error for text
// that does not parse; for a track the file lacks, its last line, where a declaration would go.
#pragma once

#include <string>
#include <string_view>

#include "timeline_text.h"

// The result of one edit: the whole new text, the 1-based line that changed in the new text (the inserted or
// rewritten line; for a delete, the line number the removed line had), and a note for the author, empty
// unless the edit was made somewhere the author might not expect (a key copied by a repeat, edited at its
// source line: "line 12, repeated by line 15: every copy changes").
struct TimelineEdit {
    std::string text;
    int line = 0;
    std::string note;
};

// Adds `key` to `track`; its row must be free and not before 0, its value finite, its type 0..3.
TimelineEdit insertKey(std::string_view text, const std::string& fileName, const std::string& track,
                       sync_key key);
// Removes the key at `row`.
TimelineEdit deleteKey(std::string_view text, const std::string& fileName, const std::string& track, int row);
// Moves the key at `row` to `toRow`, which must be free and not before 0; its value and type stay.
TimelineEdit moveKey(std::string_view text, const std::string& fileName, const std::string& track, int row,
                     int toRow);
// Sets the value of the key at `row`; it must be finite.
TimelineEdit setKeyValue(std::string_view text, const std::string& fileName, const std::string& track,
                         int row, float value);
// Sets the interpolation of the key at `row`: `type` 0..3 for step, linear, smooth, ramp.
TimelineEdit setKeyInterpolation(std::string_view text, const std::string& fileName, const std::string& track,
                                 int row, int type);
