// The score: patterns looped through the spans of the arrangement's sections and compiled to note events,
// every mistake named by file and line, and the show's own score laid on the show's arrangement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "arrangement_text.h"
#include "file_bytes.h"
#include "instrument_table.h"
#include "score_text.h"

namespace {

// Looked up by name, so the expected events hold wherever the rows stand in the instrument table.
const std::size_t kickRow = synth::instrumentNamed("kick"), bassRow = synth::instrumentNamed("bass");

// Two sections: a from beat 0 to 8, b from beat 8 to 20.
Arrangement twoSections() {
    return parseArrangement("a 2 4 -\nb 3 5 -\n", "show.arrangement");
}

// Parsing and compiling run in one call, so a test of mistakes catches the errors of both stages
// in one place.
NoteList compileText(const std::string& text) {
    return compileScore(parseScore(text, "song.score"), twoSections());
}

TEST(Score, PatternsLoopThroughTheirSpansWithVelocitiesAndTransposition) {
    // The two numbers after the instrument are bars and steps a bar. In the drum line x is full
    // velocity, 5 is half and a dot is a rest. The bass pattern has four steps of two beats: A1
    // sounds for three of them, 6 beats, and the chord falls on the fourth, 6 beats in.
    const NoteList notes = compileText(
        "# four steps a bar: a beat each\n"
        "pattern beat kick 1 4\n"
        "  x5.x\n"
        "pattern line bass 2 2       # half notes; the A held three of them, then a chord\n"
        "  A1 - | - C#2+E2@0.5\n"
        "section b\n"
        "  line +12 @0.5..1          # looped over three bars: the second time is cut at the section's end\n"
        "  beat last 1\n"
        "section a\n"
        "  beat before last 1 @0.5\n"
        "  beat bars 2 @0             # scaled to nothing\n");
    // Section b spans 12 beats and its velocity climbs from 0.5 to 1. At beat 14 the climb stands
    // at 0.5 + 0.5 x 6 / 12 = 0.75, and the chord's own 0.5 makes it 0.375. The second A starts at
    // beat 16 and is cut from 6 beats to 4 at beat 20, and its chord, due at beat 22, is dropped.
    // Transposing by 12 turns A1, 33, into 45. On beat 16 the bass comes before the kick because
    // notes on one beat are ordered by instrument name.
    const std::vector<NoteEvent> expected = {
        {kickRow, 0, 1, 60, 0.5f},
        {kickRow, 1, 1, 60, 0.25f},
        {kickRow, 3, 1, 60, 0.5f},
        {bassRow, 8, 6, 45, 0.5f},
        {bassRow, 14, 2, 49, 0.375f},
        {bassRow, 14, 2, 52, 0.375f},
        {bassRow, 16, 4, 45, 0.5f + 0.5f * static_cast<float>(8.0 / 12.0)},
        {kickRow, 16, 1, 60, 1.0f},
        {kickRow, 17, 1, 60, 0.5f},
        {kickRow, 19, 1, 60, 1.0f},
    };
    // Fatal on purpose: the loop below indexes both lists by the same number.
    ASSERT_EQ(notes.size(), expected.size());
    for (std::size_t i = 0; i < notes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(notes[i].instrument, expected[i].instrument);
        EXPECT_EQ(notes[i].beat, expected[i].beat);
        EXPECT_EQ(notes[i].length, expected[i].length);
        EXPECT_EQ(notes[i].pitch, expected[i].pitch);
        EXPECT_FLOAT_EQ(notes[i].velocity, expected[i].velocity);
    }
}

// Each row of the instrument table is written by its own name and read as its kind: a row copied without a
// new name, or a drum read as pitched, fails here.
TEST(Score, EveryInstrumentOfTheTableIsWrittenByItsName) {
    for (std::size_t row = 0; row < synth::instrumentCount; ++row) {
        const synth::Instrument& instrument = synth::instruments[row];
        SCOPED_TRACE(instrument.name);
        // One step a bar over one bar gives a single note each time the pattern loops. A drum step
        // carries the fixed pitch 60, while C5 reads as 72, so the pitch tells which way the row
        // was read.
        const NoteList notes = compileText("pattern p " + std::string(instrument.name) + " 1 1\n  " +
                                           (instrument.drum ? "x" : "C5") + "\nsection a\n  p\n");
        ASSERT_EQ(notes.size(), 2u);  // one a bar of section a
        EXPECT_EQ(notes[0].instrument, row);
        EXPECT_EQ(notes[0].pitch, instrument.drum ? 60 : 72);
    }
}

TEST(Score, NamesTheFileAndLineOfEveryMistake) {
    const std::string kick = "pattern k kick 1\n  x... x... x... x...\n";  // lines 1 and 2
    const std::string lead = "pattern l lead 1 4\n  C8 . . .\n";           // lines 1 and 2
    const struct {
        std::string text;
        std::string message;  // the start of the message
    } cases[] = {
        {"pattern p cowbell 1\n",
         "song.score:1: unknown instrument 'cowbell' (kick, clap, closedhat, openhat, shaker, bass, chords, "
         "pad, lead or strings)"},
        {"pattern p kick 1 10\n", "song.score:1: bad grid '10'"},
        {"pattern p kick 0\n", "song.score:1: bad length '0'"},
        {kick + "  x\n", "song.score:3: step 17 is past the end of pattern k (1 bar of 16 steps)"},
        {"pattern p kick 1\n  x... x...\nsection a\n", "song.score:1: pattern p has 8 steps, fewer than"},
        {"pattern p kick 1\n  x..o\n", "song.score:2: unknown drum step 'o'"},
        {"pattern p bass 2 4\n  A1 . . | .\n", "song.score:2: bar line after step 3, not on a bar"},
        {"pattern p lead 1 4\n  H4 . . .\n", "song.score:2: bad step 'H4'"},
        {"pattern p lead 1 4\n  . - . .\n", "song.score:2: '-' holds no note"},
        {"pattern p lead 1 4\n  C4@1.5 . . .\n", "song.score:2: bad velocity in 'C4@1.5'"},
        {kick + kick, "song.score:3: pattern k again (first at line 1)"},
        {"  x...\n", "song.score:1: a line before the first 'pattern' or 'section'"},
        {kick, "song.score:3: no sections"},
        {"section a\nsection a\n", "song.score:2: section a again (first at line 1)"},
        {"section c\n", "song.score:1: section c is not in the arrangement show.arrangement"},
        {"section a\n  nothing\n", "song.score:2: unknown pattern 'nothing'"},
        {kick + "section a\n  k last 3\n", "song.score:4: span 'last 3' does not fit the 2-bar section a"},
        {kick + "section b\n  k bars 3-4\n", "song.score:4: span 'bars 3-4' does not fit the 3-bar"},
        {kick + "section a\n  k bars 2-1\n", "song.score:4: expected 'bars A-B'"},
        {kick + "section a\n  k first 1 last 1\n", "song.score:4: a second span at 'last'"},
        {kick + "section a\n  k @1.5\n", "song.score:4: bad velocity '@1.5'"},
        {kick + "section a\n  k loud\n", "song.score:4: unexpected 'loud'"},
        {kick + "section a\n  k +2\n", "song.score:4: pattern k plays drums"},
        {lead + "section a\n  l +24\n", "song.score:4: transposing pattern l by 24 puts a note at 132"},
        {lead + "section a\n  l --2147483648\n", "song.score:4: bad transposition '--2147483648'"},
        {lead + "section a\n  l +-5\n", "song.score:4: bad transposition '+-5'"},
        {lead + "section a\n  l +\n", "song.score:4: bad transposition '+'"},
    };
    for (const auto& mistake : cases) {
        SCOPED_TRACE(mistake.text);
        try {
            // Some mistakes surface while parsing and others only against the arrangement, such as
            // a span too long for its section; both must arrive as a TimelineError.
            compileText(mistake.text);
            ADD_FAILURE() << "no error, expected " << mistake.message;
        } catch (const TimelineError& error) {
            // Only the start is compared, so a case may leave off the end of a long message. A
            // message shorter than expected still fails.
            EXPECT_EQ(std::string(error.what()).substr(0, mistake.message.size()), mistake.message);
        }
    }
}

// The notes are counted before they are made: a dense pattern through the longest show an arrangement
// allows (9 notes a step, 32 steps a bar, 3840 bars) would be 1.1 million.
TEST(Score, RefusesAPieceOfMoreThanAMillionNotesAtThePlayThatMakesIt) {
    // The space after the newline and the one that opens each step indent the line, which marks it
    // as part of the pattern.
    std::string text = "pattern dense lead 1 32\n ";
    for (int step = 0; step < 32; ++step) {
        text += " C4+D4+E4+F4+G4+A4+B4+C5+D5";
    }
    text += "\nsection long\n  dense first 8\n  dense\n";
    const Arrangement longest = parseArrangement("long 3840 4 -\n", "show.arrangement");
    try {
        compileScore(parseScore(text, "song.score"), longest);
        ADD_FAILURE() << "no error";
    } catch (const TimelineError& error) {
        EXPECT_STREQ(error.what(),
                     "song.score:5: pattern dense in section long makes the piece more than 1000000 notes");
    }
}

TEST(Score, ReadsTextThatStartsWithAByteOrderMark) {
    // The mark is the three bytes EF BB BF. Left in the text, they would keep the first line from
    // starting with 'pattern'. The letter p is no hex digit, so it ends the last escape.
    const NoteList notes = compileText("\xEF\xBB\xBFpattern k kick 1 4\n  x . . .\nsection a\n  k\n");
    EXPECT_EQ(notes.size(), 2u);
}

// Paths are taken from the source folder the build passes in, not from the folder the test is run
// in.
std::string sourceText(const std::string& path) {
    return bytes::readText(std::string(QUILLFEN_SOURCE_DIR) + "/" + path);
}

// GoogleTest builds a new fixture for each test, so the show's files are read and compiled anew
// every time, and a mistake in them throws here before the test's body runs. The members are
// initialised in the order they are declared: notes needs both score and arrangement and must stay
// below them.
class ShowScore : public testing::Test {
  protected:
    const Arrangement arrangement =
        parseArrangement(sourceText("content/choreography/arrangement.txt"), "arrangement.txt");
    const Score score = parseScore(sourceText("content/music/house99.score"), "house99.score");
    const NoteList notes = compileScore(score, arrangement);

    // The beats [first, end) of the named section.
    std::pair<int, int> beatsOf(const std::string& name) const {
        for (const ArrangementSection& section : arrangement.sections) {
            if (section.name == name) {
                // A beat is 16 rows and a bar 4 beats: a section of 2 bars from row 128 covers
                // beats 8 to 16, the end not included.
                const int first = section.firstRow / 16;
                return {first, first + section.bars * 4};
            }
        }
        // The failure is recorded without ending the test, so an empty span is returned for the
        // caller to go on with.
        ADD_FAILURE() << "no section " << name;
        return {0, 0};
    }
};

TEST_F(ShowScore, TheKickFallsOnEveryBeatButInTheBreakdownAndBeforeTheLastDrop) {
    const auto [breakdownStart, breakdownEnd] = beatsOf("breakdown");
    const int kickOutFrom = beatsOf("build_and_drop_2").first + 6 * 4;  // the build's last two bars
    const int lastKick = beatsOf("outro").first + 3 * 4;  // the last hit, on the last bar's downbeat
    std::set<double> expected;
    // The last kick is included and nothing after it is expected, so a kick later in the outro
    // fails the test.
    for (int beat = 0; beat <= lastKick; ++beat) {
        const bool silent = (beat >= breakdownStart && beat < breakdownEnd) ||
                            (beat >= kickOutFrom && beat < kickOutFrom + 8);
        if (!silent) {
            expected.insert(beat);
        }
    }
    // A multiset keeps duplicates, so two kicks on one beat fail where a set would hide them.
    // Exact comparison of the beats works because every expected one is a whole number.
    std::multiset<double> kicks;
    for (const NoteEvent& note : notes) {
        if (note.instrument == kickRow) {
            kicks.insert(note.beat);
        }
    }
    EXPECT_EQ(kicks, std::multiset<double>(expected.begin(), expected.end()));
}

TEST_F(ShowScore, LastsTheArrangementsBarsAndPlaysEverySection) {
    EXPECT_EQ(arrangement.endRow / 64, 76);
    double end = 0.0;
    for (const NoteEvent& note : notes) {
        EXPECT_GT(note.velocity, 0.0f);
        EXPECT_LE(note.velocity, 1.0f);
        end = std::max(end, note.beat + note.length);
    }
    // Rounding up to bars asks that the last note ends inside the last bar or on its end: after
    // beat 300 and no later than 304. An end at 300 would leave the final bar silent.
    EXPECT_EQ(std::ceil(end / 4.0), arrangement.endRow / 64);
    for (const ArrangementSection& section : arrangement.sections) {
        const auto [first, last] = beatsOf(section.name);
        // Only a note that starts inside the section counts; one held over from the section before
        // does not.
        EXPECT_TRUE(std::any_of(notes.begin(), notes.end(), [&](const NoteEvent& note) {
            return note.beat >= first && note.beat < last;
        })) << section.name;
    }
}

TEST_F(ShowScore, CompilesToTheSameOrderedListEveryTime) {
    // The fields stand in sorting order: beat first, then instrument name, pitch, length and
    // velocity. Comparing all of them leaves no tie between different notes, so the order does not
    // hang on how the sort treats equals.
    const auto fields = [](const NoteEvent& note) {
        return std::make_tuple(note.beat, synth::instruments[note.instrument].name, note.pitch, note.length,
                               note.velocity);
    };
    EXPECT_TRUE(std::is_sorted(notes.begin(), notes.end(), [&](const NoteEvent& a, const NoteEvent& b) {
        return fields(a) < fields(b);
    }));
    // The text is read and parsed again too, so a difference from any stage would show.
    const NoteList again =
        compileScore(parseScore(sourceText("content/music/house99.score"), "house99.score"), arrangement);
    ASSERT_EQ(again.size(), notes.size());
    for (std::size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(fields(again[i]), fields(notes[i])) << i;
    }
}

TEST_F(ShowScore, TheArrangementsChoreographyFitsItsSections) {
    // The callback hands over the text of each choreography file by the name the arrangement gives
    // it.
    const Timeline timeline = compileArrangement(
        arrangement, [](const std::string& file) { return sourceText("content/choreography/" + file); });
    EXPECT_EQ(timeline.tracks.front().name, "scene");
    // Each choreography keys its section to its last bar, so no scene stands still through a longer
    // section than its keys were written for.
    for (const ArrangementSection& section : arrangement.sections) {
        // A dash means the section has no choreography, so there is no file to read.
        if (section.choreography == "-") {
            continue;
        }
        // Parsed by itself, the file keeps its own rows, counted from the section's start, which
        // is what the comparison below needs.
        const Timeline keys =
            parseTimeline(sourceText("content/choreography/" + section.choreography), section.choreography);
        int lastRow = 0;
        for (const TimelineTrack& track : keys.tracks) {
            for (const sync_key& key : track.keys) {
                lastRow = std::max(lastRow, int(key.row));
            }
        }
        // The latest key of any track must reach the first row of the last bar: with 64 rows a
        // bar, a section of 4 bars needs a key at row 192 or later.
        EXPECT_GE(lastRow, (section.bars - 1) * rowsPerBar) << section.name << ": " << section.choreography;
    }
}

}  // namespace
