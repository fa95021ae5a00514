// The score text that composers write: patterns of notes on a grid, and for each section of the show's
// arrangement (arrangement_text.h, the same file the timeline follows) which patterns loop through it. It
// compiles, with the arrangement, into the one NoteList the synthesiser plays.
//
//   # a comment, from a '#' that starts a word; blank lines are ignored; indentation is for the reader
//   pattern four_on_floor kick 1          <- pattern NAME INSTRUMENT BARS [STEPS-A-BAR, 16 unless given]
//     x... x... x... x...                 <- drums: one character a step: x hits at full velocity, 1 to 9
//                                            at 0.1 to 0.9, '.' rests; spaces group, '|' marks a bar line
//   pattern bass_a bass 2
//     A1 - . A1  . . C2 .  | ...          <- pitched: one word a step: a note (A1, C#2, Eb3), a chord of
//                                            stacked notes (A3+C4+E4), '.' a rest, '-' holds the notes
//                                            before one step longer; NOTE@0.6 sets a velocity
//   section drop_1                        <- a section of the arrangement, by name
//     four_on_floor                       <- PATTERN [SPAN] [@VELOCITY | @FROM..TO] [+N | -N]
//     bass_a @0.8 +2                         the pattern loops from the start of its span, cut at its end;
//     clap_roll last 1 @0.3..1               the velocity scales each note (a ramp from the span's start
//                                            to its end: a fade or a build-up), +N transposes by N semitones
//                                            (a note scaled to 0 is left out)
//
// Spans count bars from 1 within the section: the whole section when none is given, "first N", "last N",
// "before last N" (all but the last N) or "bars A-B" (A to B inclusive, or "bars A" alone). Spans said from
// the section's end keep fills and build-ups at the end when the arrangement changes a section's length.
//
// Instruments: the names of the synthesiser's instrument table (instrument_table.h), which also says which
// are drums (pitch 60, one step long) and which are pitched (MIDI note numbers, C4 = 60). Grids: 1, 2, 4, 8,
// 12, 16, 24 or 32 steps a bar. A pattern has exactly BARS times its grid steps, and a '|' may stand only on
// a bar line, so a miscounted line is caught where it is written. Patterns and sections each have one
// definition, in any order; a section of the arrangement that the score leaves out is silent.
//
// A '-' may hold notes across a bar line but not past the pattern's end: a note that should ring on into
// the next repeat is a longer pattern. Filters, fades of tone and the mix are the synthesiser's; the score
// says only which notes, when and how hard.
//
// A UTF-8 byte order mark at the start of the text is skipped.
//
// Call parseScore, then compileScore with the parsed arrangement. A Score is a plain value the caller owns.
// Errors are TextError (author_text.h; TimelineError is the same type), "FILE:LINE: message", naming the
// score file. Parsing and compiling keep nothing between calls and either return the whole result or throw.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "arrangement_text.h"
#include "author_text.h"
#include "note_events.h"

// One note of a pattern: where it starts on the pattern's grid, how many steps it lasts.
struct PatternNote {
    int step = 0;
    int steps = 1;
    int pitch = 60;
    float velocity = 1.0f;
};

struct ScorePattern {
    std::string name;
    std::size_t instrument = 0;  // its row of synth::instruments, resolved from the name written
    int bars = 1;
    int stepsPerBar = 16;
    int line = 0;
    std::vector<PatternNote> notes;  // in order of step, then pitch
};

// Where a pattern plays within its section; numbers are bars as written.
enum class SpanKind { whole, first, last, beforeLast, bars };

struct ScorePlay {
    std::string pattern;
    SpanKind span = SpanKind::whole;
    int firstBar = 0;  // "bars A-B": A and B; "first", "last", "before last": N in firstBar
    int lastBar = 0;
    float velocityFrom = 1.0f;
    float velocityTo = 1.0f;
    int transpose = 0;
    int line = 0;
};

struct ScoreSection {
    std::string name;
    int line = 0;
    std::vector<ScorePlay> plays;
};

struct Score {
    std::string fileName;
    std::vector<ScorePattern> patterns;
    std::vector<ScoreSection> sections;
};

// Parses score text; `fileName` is only used in error messages. Checks everything that needs no
// arrangement: the patterns' grids and notes, the spans' numbers, repeated names.
Score parseScore(std::string_view text, const std::string& fileName);

// The notes of the whole piece: each section starts at the sum of the earlier sections' bars (4 beats a
// bar). Throws TextError at the score's line for an unknown pattern or section, a span outside its
// section, a note transposed out of MIDI's 0 to 127, or a play that would take the piece past a million
// notes (ten times an hour of the show's music), refused before its notes are made.
NoteList compileScore(const Score& score, const Arrangement& arrangement);
