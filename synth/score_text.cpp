/*
 * Reads a score's text into patterns and sections, then lays them over an arrangement as a sorted
 * list of timed notes. In parseScore each heading decides what the lines below it mean: after a
 * pattern they are steps for PatternReader, after a section they are plays for parsePlay. Plays
 * keep pattern names as text, and compileScore looks them up, so a play may name a pattern written
 * further down. Likewise a span is checked against its section's real length only when compiling.
 * Errors are thrown as TextError with the file and a line, and end the work at once.
 */
#include "score_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <tuple>

#include "author_text.h"
#include "instrument_table.h"

namespace {

using showclock::beatsPerBar;
// Bounds a pattern's length and the bar numbers in a play. With at most 32 steps a bar, a pattern
// has no more than 32768 steps, so the int arithmetic on them cannot overflow.
constexpr int maxBars = 1024;
// Ten times the notes of an hour of the show's music: more than any piece needs, few enough to keep in
// memory.
constexpr std::size_t maxNotes = 1000000;
constexpr std::array<int, 8> grids = {1, 2, 4, 8, 12, 16, 24, 32};

// "kick, clap, ... or lead": every name of the instrument table, in its order.
std::string instrumentNames() {
    std::string names;
    for (std::size_t row = 0; row < synth::instrumentCount; ++row) {
        // The separator goes in front of each name: none before the first, " or " before the last,
        // a comma before the others.
        names += row == 0 ? "" : row + 1 == synth::instrumentCount ? " or " : ", ";
        names += synth::instruments[row].name;
    }
    return names;
}

// A comment starts at a '#' that starts a word, so that the '#' of a sharp (C#2) stays part of its note.
std::string_view withoutComment(std::string_view line) {
    // In "C#2 # bass" the first '#' follows a letter and stays, while the second follows a space
    // and cuts the line there.
    for (std::size_t at = 0; at < line.size(); ++at) {
        if (line[at] == '#' && (at == 0 || line[at - 1] == ' ' || line[at - 1] == '\t')) {
            return line.substr(0, at);
        }
    }
    return line;
}

// Zero is refused for a written note, where a rest says the same, but allowed for a play, whose
// ramp may start or end in silence. Callers throw on false, so they never go on with a refused
// value.
bool parseVelocity(std::string_view text, float& velocity, bool allowZero) {
    return parseNumber(text, velocity) && std::isfinite(velocity) && velocity <= 1.0f &&
           (allowZero ? velocity >= 0.0f : velocity > 0.0f);
}

// A note name as a MIDI note number: a letter, '#' or 'b', an octave with C4 = 60; -1 when it is none.
int parsePitch(std::string_view text) {
    // Semitones above C, indexed by letter from A. A and B come out highest because the octave
    // number changes at C, not at A.
    static constexpr std::array<int, 7> fromA = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G above C
    if (text.size() < 2 || text[0] < 'A' || text[0] > 'G') {
        return -1;
    }
    int pitchClass = fromA[static_cast<std::size_t>(text[0] - 'A')];
    std::size_t at = 1;
    // The class may leave 0 to 11 here, and the sum below carries it into the next octave: Cb4 is
    // 60 - 1 = 59, the same as B3, and B#4 is 60 + 12 = 72, the same as C5.
    if (text[at] == '#' || text[at] == 'b') {
        pitchClass += text[at] == '#' ? 1 : -1;
        ++at;
    }
    int octave = 0;
    if (!parseNumber(text.substr(at), octave) || octave < -1 || octave > 9) {
        return -1;
    }
    const int pitch = (octave + 1) * 12 + pitchClass;
    // The octave check alone is too wide: G9 is 127 and passes, but G#9 would be 128 and Cb-1
    // would be -1.
    return pitch >= 0 && pitch <= 127 ? pitch : -1;
}

// Reads one pattern's step lines, one after another, and knows where the pattern's bars end.
class PatternReader {
  public:
    // Keeps references to both arguments, so the pattern must not move or die while it is being
    // read. Its instrument must already be set, since that decides here how the step lines are
    // read.
    PatternReader(ScorePattern& pattern, const std::string& fileName)
        : pattern_(pattern), fileName_(fileName), drum_(synth::instruments[pattern.instrument].drum) {}

    void readLine(std::string_view text, int line) {
        line_ = line;
        // On a drum line every character is a step and spaces only group them, so "x..." and "x .
        // . ." are the same; on a pitched line every word is a step. The step count and the held
        // notes carry over between lines, so a '-' may open a line and lengthen a note of the line
        // before.
        for (std::string_view word : splitWords(text)) {
            if (drum_) {
                for (char step : word) {
                    readDrumStep(step);
                }
            } else {
                readPitchedStep(word);
            }
        }
    }

    // The pattern ends: it must fill its bars exactly.
    void finish() const {
        // Only too few steps can show up here, since nextStep refuses one too many as it is read.
        // The error names the pattern's heading line because no single step is at fault.
        const int wanted = pattern_.bars * pattern_.stepsPerBar;
        if (steps_ < wanted) {
            throw TextError(fileName_, pattern_.line,
                            "pattern " + pattern_.name + " has " + std::to_string(steps_) +
                                " steps, fewer than its " + barsText() + " of " +
                                std::to_string(pattern_.stepsPerBar));
        }
    }

  private:
    std::string barsText() const {
        return std::to_string(pattern_.bars) + (pattern_.bars == 1 ? " bar" : " bars");
    }

    // Does not return: the code after each call relies on the check having passed.
    void fail(const std::string& message) const { throw TextError(fileName_, line_, message); }

    // Takes the next step, failing where the pattern's bars are already full.
    int nextStep() {
        // Steps count from 0 in the notes but from 1 in messages. One bar of 16 gives out 0 to 15,
        // and the next request fails as step 17.
        if (steps_ == pattern_.bars * pattern_.stepsPerBar) {
            fail("step " + std::to_string(steps_ + 1) + " is past the end of pattern " + pattern_.name +
                 " (" + barsText() + " of " + std::to_string(pattern_.stepsPerBar) + " steps)");
        }
        return steps_++;
    }

    // Tells whether the word is a bar line, which takes up no step. Bar lines are optional and
    // serve as a check: with 16 steps a bar one may stand after 0, 16 or 32 steps, but after 15 it
    // fails, which catches a miscounted bar where it happens.
    bool barLine(std::string_view word) const {
        if (word != "|") {
            return false;
        }
        if (steps_ % pattern_.stepsPerBar != 0) {
            fail("bar line after step " + std::to_string(steps_) + ", not on a bar (" +
                 std::to_string(pattern_.stepsPerBar) + " steps a bar)");
        }
        return true;
    }

    void readDrumStep(char step) {
        if (barLine(std::string_view(&step, 1))) {
            return;
        }
        float velocity = 0.0f;
        if (step == 'x') {
            velocity = 1.0f;
        } else if (step >= '1' && step <= '9') {
            // '1' to '9' become 0.1 to 0.9, and full strength is written 'x'.
            velocity = static_cast<float>(step - '0') / 10.0f;
        } else if (step != '.') {
            fail("unknown drum step '" + std::string(1, step) + "' (x, 1 to 9, '.' or '|')");
        }
        const int at = nextStep();
        // A '.' has used up its step but leaves no note. A hit lasts one step, and its pitch of 60
        // is a filler that compileScore also uses for drums.
        if (velocity > 0.0f) {
            pattern_.notes.push_back({at, 1, 60, velocity});
        }
    }

    void readPitchedStep(std::string_view word) {
        if (barLine(word)) {
            return;
        }
        // Lengthens every note of the last chord by one step, so "A1 - - ." makes one note of
        // three steps and a rest. The step is taken first, so a hold past the pattern's end fails
        // before any note grows.
        if (word == "-") {
            if (held_.empty()) {
                fail("'-' holds no note (a rest or the pattern's start comes before it)");
            }
            nextStep();
            for (std::size_t index : held_) {
                ++pattern_.notes[index].steps;
            }
            return;
        }
        // Both a rest and a new chord end the hold, so a '-' straight after a rest is an error.
        held_.clear();
        if (word == ".") {
            nextStep();
            return;
        }
        float velocity = 1.0f;
        const std::size_t atSign = word.find('@');
        if (atSign != std::string_view::npos &&
            !parseVelocity(word.substr(atSign + 1), velocity, /*allowZero=*/false)) {
            fail("bad velocity in '" + std::string(word) + "' (above 0, at most 1)");
        }
        std::string_view chord = word.substr(0, atSign);
        std::vector<int> pitches;
        while (true) {
            // Takes the chord apart at each '+'. A stray '+' at either end leaves an empty piece,
            // which parsePitch refuses.
            const std::size_t plus = chord.find('+');
            const int pitch = parsePitch(chord.substr(0, plus));
            if (pitch < 0) {
                fail("bad step '" + std::string(word) +
                     "' (a note such as A1, C#2 or Eb3, notes stacked with '+', '.' or '-')");
            }
            pitches.push_back(pitch);
            if (plus == std::string_view::npos) {
                break;
            }
            chord.remove_prefix(plus + 1);
        }
        // The notes of a chord are stored from low to high, however they were written. The step is
        // taken only after the whole word has been read, so a misspelt note is reported as such
        // even past the pattern's end.
        std::sort(pitches.begin(), pitches.end());
        const int at = nextStep();
        for (int pitch : pitches) {
            // Indexes rather than pointers, because the notes vector may reallocate as it grows.
            held_.push_back(pattern_.notes.size());
            pattern_.notes.push_back({at, 1, pitch, velocity});
        }
    }

    ScorePattern& pattern_;
    const std::string& fileName_;
    const bool drum_;
    int line_ = 0;
    int steps_ = 0;
    std::vector<std::size_t> held_;  // the notes that a '-' lengthens
};

// Turns the heading's words into a pattern without notes, with words[0] being the keyword itself.
// When the fifth word is left out, the steps a bar stay at ScorePattern's default.
ScorePattern parsePatternHeader(const std::vector<std::string_view>& words, int line,
                                const std::string& fileName) {
    const auto fail = [&](const std::string& message) { throw TextError(fileName, line, message); };
    if (words.size() != 4 && words.size() != 5) {
        fail("expected 'pattern NAME INSTRUMENT BARS [STEPS-A-BAR]'");
    }
    ScorePattern pattern;
    pattern.name = words[1];
    pattern.line = line;
    const std::optional<std::size_t> instrument = synth::findInstrument(words[2]);
    if (!instrument) {
        fail("unknown instrument '" + std::string(words[2]) + "' (" + instrumentNames() + ")");
    }
    pattern.instrument = *instrument;
    if (!parseNumber(words[3], pattern.bars) || pattern.bars < 1 || pattern.bars > maxBars) {
        fail("bad length '" + std::string(words[3]) + "' (a number of bars, 1 to 1024)");
    }
    // Any other number is refused, even one that parses well, such as 6 or 64.
    if (words.size() == 5 && (!parseNumber(words[4], pattern.stepsPerBar) ||
                              std::find(grids.begin(), grids.end(), pattern.stepsPerBar) == grids.end())) {
        fail("bad grid '" + std::string(words[4]) + "' (1, 2, 4, 8, 12, 16, 24 or 32 steps a bar)");
    }
    return pattern;
}

// Reads one play: a pattern's name, then at most one span, one velocity and one transposition in
// any order, as in "bass last 4 @0..1 -12". The caller passes at least one word. Neither the name
// nor the span's fit is checked here, as both need more than this line.
ScorePlay parsePlay(const std::vector<std::string_view>& words, int line, const std::string& fileName) {
    const auto fail = [&](const std::string& message) { throw TextError(fileName, line, message); };
    ScorePlay play;
    play.pattern = words[0];
    play.line = line;
    bool hasSpan = false;
    bool hasVelocity = false;
    bool hasTranspose = false;
    // Callers pass ++at, so the number is consumed and the loop goes on behind it. That also makes
    // words[at - 1] the word that called for the number.
    const auto count = [&](std::size_t at, int& value) {
        if (at >= words.size() || !parseNumber(words[at], value) || value < 1 || value > maxBars) {
            fail("expected a number of bars (1 to 1024) after '" + std::string(words[at - 1]) + "'");
        }
    };
    for (std::size_t at = 1; at < words.size(); ++at) {
        const std::string_view word = words[at];
        const bool isSpan = word == "first" || word == "last" || word == "before" || word == "bars";
        if (isSpan) {
            if (hasSpan) {
                fail("a second span at '" + std::string(word) + "'");
            }
            hasSpan = true;
        }
        // For first, last and before last, firstBar holds the count N and not a position; spanBars
        // turns it into one.
        if (word == "first" || word == "last") {
            play.span = word == "first" ? SpanKind::first : SpanKind::last;
            count(++at, play.firstBar);
        } else if (word == "before") {
            if (at + 1 >= words.size() || words[at + 1] != "last") {
                fail("expected 'before last N'");
            }
            play.span = SpanKind::beforeLast;
            // Steps over "last", so that the next increment lands on the number.
            ++at;
            count(++at, play.firstBar);
        } else if (word == "bars") {
            play.span = SpanKind::bars;
            // A missing range becomes an empty view and fails with the same message as a malformed
            // one. Without a dash both ends read the same text, so "bars 5" means 5-5.
            const std::string_view range = at + 1 < words.size() ? words[at + 1] : std::string_view();
            const std::size_t dash = range.find('-');
            const bool good =
                parseNumber(range.substr(0, dash), play.firstBar) &&
                parseNumber(dash == std::string_view::npos ? range : range.substr(dash + 1), play.lastBar) &&
                play.firstBar >= 1 && play.firstBar <= play.lastBar && play.lastBar <= maxBars;
            if (!good) {
                fail("expected 'bars A-B' or 'bars A' with 1 <= A <= B");
            }
            ++at;
        } else if (word.front() == '@') {
            if (hasVelocity) {
                fail("a second velocity at '" + std::string(word) + "'");
            }
            hasVelocity = true;
            const std::string_view value = word.substr(1);
            // Looks for two dots in a row, so the decimal points in "0.2..0.8" do not split it.
            const std::size_t dots = value.find("..");
            const bool good = dots == std::string_view::npos
                                  ? parseVelocity(value, play.velocityFrom, true)
                                  : parseVelocity(value.substr(0, dots), play.velocityFrom, true) &&
                                        parseVelocity(value.substr(dots + 2), play.velocityTo, true);
            if (!good) {
                fail("bad velocity '" + std::string(word) + "' (@V or @FROM..TO, each 0 to 1)");
            }
            // Equal ends make the ramp in compileScore flat, so a constant velocity needs no case
            // of its own there.
            if (dots == std::string_view::npos) {
                play.velocityTo = play.velocityFrom;
            }
        } else if (word.front() == '+' || word.front() == '-') {
            if (hasTranspose) {
                fail("a second transposition at '" + std::string(word) + "'");
            }
            hasTranspose = true;
            // Digits only after the sign: from_chars would take a second sign ("+-5", "--2147483648").
            const std::string_view digits = word.substr(1);
            if (digits.empty() || digits.front() < '0' || digits.front() > '9' ||
                !parseNumber(digits, play.transpose) || play.transpose > 127) {
                fail("bad transposition '" + std::string(word) + "' (+N or -N semitones)");
            }
            // The sign comes last, after the limit was checked on the bare digits, so the range is
            // -127 to 127.
            play.transpose *= word.front() == '-' ? -1 : 1;
        } else {
            fail("unexpected '" + std::string(word) +
                 "' (a span: first N, last N, before last N, bars A-B; @VELOCITY; +N or -N)");
        }
    }
    return play;
}

// The bars [first, end) of a section that a play covers.
std::pair<int, int> spanBars(const ScorePlay& play, const ArrangementSection& section,
                             const std::string& fileName) {
    const int bars = section.bars;
    int first = 0;
    int end = bars;
    std::string written;
    // Turns bars counted from 1, or from the end, into a range from 0 with its end left out. In a
    // 16-bar section "last 4" is [12, 16), "before last 4" is [0, 12) and "bars 3-6" is [2, 6).
    switch (play.span) {
        case SpanKind::whole:
            return {0, bars};
        case SpanKind::first:
            end = play.firstBar;
            written = "first " + std::to_string(play.firstBar);
            break;
        case SpanKind::last:
            first = bars - play.firstBar;
            written = "last " + std::to_string(play.firstBar);
            break;
        case SpanKind::beforeLast:
            end = bars - play.firstBar;
            written = "before last " + std::to_string(play.firstBar);
            break;
        case SpanKind::bars:
            first = play.firstBar - 1;
            end = play.lastBar;
            written = "bars " + std::to_string(play.firstBar) + "-" + std::to_string(play.lastBar);
            break;
    }
    // In 16 bars "last 20" starts at -4, "first 20" ends past the section and "before last 16"
    // leaves nothing; each is an error rather than being trimmed to fit.
    if (first < 0 || end > bars || first >= end) {
        throw TextError(fileName, play.line,
                        "span '" + written + "' does not fit the " + std::to_string(bars) + "-bar section " +
                            section.name);
    }
    return {first, end};
}

}  // namespace

Score parseScore(std::string_view text, const std::string& fileName) {
    text = withoutByteOrderMark(text);
    Score score{fileName, {}, {}};
    // Two maps, so a pattern and a section may share a name while two of the same kind may not.
    std::map<std::string, int, std::less<>> patternLines;
    std::map<std::string, int, std::less<>> sectionLines;
    std::optional<PatternReader> reader;  // of the pattern being read, if any
    const auto finishPattern = [&] {
        if (reader) {
            reader->finish();
            reader.reset();
        }
    };
    const std::vector<std::string_view> lines = splitLines(text);
    int line = 0;
    for (const std::string_view written : lines) {
        // Counted before blank and comment lines are skipped, so that messages give the line's
        // true place in the text.
        ++line;
        const std::string_view content = withoutComment(written);
        const std::vector<std::string_view> words = splitWords(content);
        if (words.empty()) {
            continue;
        }
        const auto once = [&](std::map<std::string, int, std::less<>>& lines, std::string_view kind,
                              std::string_view name) {
            // emplace leaves an existing entry alone, so on a repeat it hands back the line of the
            // first use.
            const auto [previous, inserted] = lines.emplace(std::string(name), line);
            if (!inserted) {
                throw TextError(fileName, line,
                                std::string(kind) + " " + std::string(name) + " again (first at line " +
                                    std::to_string(previous->second) + ")");
            }
        };
        // The two keywords are tested before anything else, so they end a pattern or section
        // wherever they start a line.
        if (words[0] == "pattern") {
            // Must come before the push_back below: the old reader refers to an element of
            // score.patterns, which growing the vector may move.
            finishPattern();
            ScorePattern pattern = parsePatternHeader(words, line, fileName);
            once(patternLines, "pattern", pattern.name);
            score.patterns.push_back(std::move(pattern));
            // The reader fills the stored pattern in place, and stays valid because no pattern is
            // added until it has been reset.
            reader.emplace(score.patterns.back(), score.fileName);
        } else if (words[0] == "section") {
            finishPattern();
            if (words.size() != 2) {
                throw TextError(fileName, line, "expected 'section NAME'");
            }
            once(sectionLines, "section", words[1]);
            score.sections.push_back({std::string(words[1]), line, {}});
        } else if (reader) {
            // Gets the line without its comment, since a drum line would take each character of
            // one as a step.
            reader->readLine(content, line);
        } else if (!score.sections.empty()) {
            score.sections.back().plays.push_back(parsePlay(words, line, fileName));
        } else {
            throw TextError(fileName, line, "a line before the first 'pattern' or 'section'");
        }
    }
    // The last pattern may have no heading after it to close it, and its length still needs
    // checking.
    finishPattern();
    if (score.sections.empty()) {
        throw TextError(fileName, line, "no sections");
    }
    return score;
}

// Places every play of the score on the arrangement's bars and returns the notes in order. A
// section the arrangement has but the score does not mention gets no notes, while the reverse is
// an error.
NoteList compileScore(const Score& score, const Arrangement& arrangement) {
    std::map<std::string, const ScorePattern*, std::less<>> patterns;
    for (const ScorePattern& pattern : score.patterns) {
        patterns.emplace(pattern.name, &pattern);
    }
    std::map<std::string, const ArrangementSection*, std::less<>> sections;
    for (const ArrangementSection& section : arrangement.sections) {
        sections.emplace(section.name, &section);
    }
    NoteList notes;
    for (const ScoreSection& written : score.sections) {
        const auto found = sections.find(written.name);
        if (found == sections.end()) {
            throw TextError(score.fileName, written.line,
                            "section " + written.name + " is not in the arrangement " + arrangement.fileName);
        }
        const ArrangementSection& section = *found->second;
        // Whole-number division: the section is taken to begin at the bar its first row falls in.
        const int sectionBar = section.firstRow / rowsPerBar;
        for (const ScorePlay& play : written.plays) {
            const auto pattern = patterns.find(play.pattern);
            if (pattern == patterns.end()) {
                throw TextError(score.fileName, play.line, "unknown pattern '" + play.pattern + "'");
            }
            const ScorePattern& source = *pattern->second;
            const bool drum = synth::instruments[source.instrument].drum;
            if (drum && play.transpose != 0) {
                throw TextError(score.fileName, play.line,
                                "pattern " + source.name + " plays drums, which have no pitch to transpose");
            }
            const auto [firstBar, endBar] = spanBars(play, section, score.fileName);
            // Counted before any note is made: the bound holds however long the sections are.
            const auto repeats =
                static_cast<std::size_t>((endBar - firstBar + source.bars - 1) / source.bars);
            // The repeats are rounded up, as the last may be cut short: a 4-bar pattern over 10
            // bars counts (10 + 3) / 4 = 3 times. All its notes are counted, including those the
            // cut will drop, so this is an upper bound.
            if (notes.size() + repeats * source.notes.size() > maxNotes) {
                throw TextError(score.fileName, play.line,
                                "pattern " + source.name + " in section " + section.name +
                                    " makes the piece more than " + std::to_string(maxNotes) + " notes");
            }
            const double spanStart = (sectionBar + firstBar) * beatsPerBar;
            const double spanEnd = (sectionBar + endBar) * beatsPerBar;
            // Without the cast this would be an integer division and fine grids would lose their
            // fractions.
            const double beatsPerStep = static_cast<double>(beatsPerBar) / source.stepsPerBar;
            // Repeats are counted from the span's first bar, not the section's, so "last 4" starts
            // the pattern from its beginning.
            for (int repeat = firstBar; repeat < endBar; repeat += source.bars) {
                const double repeatStart = (sectionBar + repeat) * beatsPerBar;
                for (const PatternNote& note : source.notes) {
                    const double beat = repeatStart + note.step * beatsPerStep;
                    if (beat >= spanEnd) {
                        break;  // the notes are in step order: the rest lie past the span too
                    }
                    const int pitch = drum ? 60 : note.pitch + play.transpose;
                    // Checked note by note and after the cut at the span's end, so a pattern fails
                    // only for a note that would be reached.
                    if (pitch < 0 || pitch > 127) {
                        throw TextError(score.fileName, play.line,
                                        "transposing pattern " + source.name + " by " +
                                            std::to_string(play.transpose) + " puts a note at " +
                                            std::to_string(pitch) + ", outside MIDI's 0 to 127");
                    }
                    // Runs from 0 at the span's start to just under 1, since no note starts at its
                    // end. With @0..1 over 4 bars, a note opening the third bar gets a scale of
                    // 0.5. The divisor is above zero, because an empty span never enters the loop.
                    const double along = (beat - spanStart) / (spanEnd - spanStart);
                    const float scale =
                        play.velocityFrom + (play.velocityTo - play.velocityFrom) * static_cast<float>(along);
                    if (note.velocity * scale <= 0.0f) {
                        continue;  // the very start of a ramp up from silence plays nothing
                    }
                    // A note held past the span is cut at its end: one of 4 beats starting a beat
                    // before the end gets a length of 1.
                    notes.push_back({source.instrument, beat,
                                     std::min(note.steps * beatsPerStep, spanEnd - beat), pitch,
                                     note.velocity * scale});
                }
            }
        }
    }
    // By name, not row: the listing authors read keeps its order when a row is added.
    const auto order = [](const NoteEvent& note) {
        return std::make_tuple(note.beat, synth::instruments[note.instrument].name, note.pitch, note.length,
                               note.velocity);
    };
    // Notes come in the order sections and plays were written, which need not be the order of
    // time. Comparing down to the velocity settles ties, so the result does not hang on that order
    // or on std::sort being unstable.
    std::sort(notes.begin(), notes.end(),
              [&](const NoteEvent& a, const NoteEvent& b) { return order(a) < order(b); });
    return notes;
}
