// The timeline text that authors write and tracktool compiles into sync track files: one readable,
// diff-friendly file for all tracks of a show.
//
//   # anything after '#' is a comment; blank lines are ignored
//   track camera_pos_x          <- starts a track; the name is one word, as the player asks for it
//   0        0.0   linear       <- a key: POSITION VALUE INTERPOLATION
//   1:2:8    4.5   smooth       <- POSITION is a row, or BAR:BEAT:ROW on the show clock (show_clock.h),
//   -16      1e-3  step            all counted from 0: 1:2:8 is row 104
//
//   repeat 1:0:0 8:0:0          <- REPEAT EVERY UNTIL: the track's keys since its 'track' line (or its last
//                                  'repeat') again every EVERY rows, as long as they fall before UNTIL
//
// A repeat writes a figure once that recurs on the beat, a push on every downbeat, say:
//
//   track camera_pos_z
//   0:0:0   2.5   linear        <- on the downbeat the camera darts in...
//   0:0:3   2.35  smooth        <- ...and eases back out over the bar
//   0:3:0   2.5   step
//   repeat  1:0:0 8:0:0         <- every bar up to bar 8: keys at 1:0:0, 1:0:3, 1:3:0, 2:0:0, ...
//   8:0:0   2.0   smooth        <- keys go on after the last copy
//
// The period must be longer than the repeated keys span, so the copies keep the rows increasing; a repeat
// that would make more than a million keys is refused.
//
// A UTF-8 byte order mark at the start of the text is skipped. Interpolations: step, linear, smooth, ramp.
// Keys of a track must have strictly increasing rows; a track may have no keys; a track name appears once.
// Errors are TimelineError with "FILE:LINE: message".
//
// Parsing keeps nothing between calls. A Timeline is a plain value the caller owns. The words of a key line
// are read and written one at a time below as well, for an editor that rewrites a single word of a line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "author_text.h"
#include "track.h"

struct TimelineTrack {
    std::string name;
    int line = 0;  // of its "track" line, for errors found later
    std::vector<sync_key> keys;
    std::vector<int> keyLines;  // the line of each key (of its repeat line for a repeated one), for errors
    // The line each key was written on or copied from: a repeated key's is the line of the key it copies,
    // so that an editor can name the line that makes the key in force. A written key's is its keyLines.
    std::vector<int> keySourceLines;
};

struct Timeline {
    std::string fileName;  // as given to the parser, for errors
    std::vector<TimelineTrack> tracks;
};

// The timeline's name for the error of every author text: the arrangement's and the score's callers catch
// it by this name too.
using TimelineError = TextError;

// Parses timeline text; `fileName` is only used in error messages.
Timeline parseTimeline(std::string_view text, const std::string& fileName);
// The same, calling checkKey(track name, key, line) on every key written as a line, as it is read and
// before it is held against its neighbours, so that what the check throws names the key's own line (a key
// past its section's end, written between two others, is that key's fault, not the next one's).
Timeline parseTimeline(
    std::string_view text, const std::string& fileName,
    const std::function<void(const std::string& track, const sync_key& key, int line)>& checkKey);

// The most keys one repeat line may make: more than any show needs, low enough that a mistyped period
// cannot take the machine's memory.
inline constexpr std::size_t maxRepeatedKeys = 1000000;

// Whether `word` is a POSITION (a row, or BAR:BEAT:ROW with beat 0-3 and row 0-15) that fits a 32-bit row,
// read into `row`.
bool parseTimelinePosition(std::string_view word, std::int32_t& row);
// `row` as a POSITION: BAR:BEAT:ROW when `barBeatRow` and the row is not before 0 (the bar counts from 0),
// else the row.
std::string formatTimelinePosition(std::int32_t row, bool barBeatRow);
// The shortest text that reads back to the same float.
std::string formatTimelineValue(float value);
// The word of interpolation `type` ("step", "linear", "smooth", "ramp"); empty outside 0..3.
std::string_view timelineInterpolationName(int type);

// The timeline key lines of `keys` ("ROW VALUE INTERPOLATION", each value in the shortest text that reads
// back to the same float); a type outside 0..3 is written as its number, which the parser rejects.
std::string formatKeys(std::span<const sync_key> keys);

// The file path of each track under `outBase`, named as the player looks tracks up. Throws TimelineError at
// the track's line when the encoded name makes a file name longer than 255 bytes or a path longer than 4095.
std::vector<std::string> trackFilePaths(const Timeline& timeline, const std::string& outBase);

// Writes one track file per track under `outBase`; every path is checked before any file is written.
void compileTimeline(const Timeline& timeline, const std::string& outBase);
