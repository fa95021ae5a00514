// libFuzzer target: arbitrary bytes as a score, compiled on a small arrangement. What compiles is a list of
// at most a million notes in order, each a MIDI pitch with a length and a velocity the synthesiser can play.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "score_text.h"

namespace {

void check(bool condition, const char* what) {
    fuzzCheck(condition, "score", what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Arrangement arrangement =
        parseArrangement("a 2 4 -\nb 3 5 -\nc 64 6 -\n", "fuzz.arrangement");
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    NoteList notes;
    try {
        notes = compileScore(parseScore(text, "fuzz.score"), arrangement);
    } catch (const TimelineError&) {
        return 0;
    }
    check(notes.size() <= 1000000, "more than a million notes");
    const double end = double(arrangement.endRow) / showclock::rowsPerBeat;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const NoteEvent& note = notes[i];
        check(i == 0 || notes[i - 1].beat <= note.beat, "notes out of order");
        check(note.pitch >= 0 && note.pitch <= 127, "a pitch outside MIDI's");
        check(note.velocity > 0.0f && note.velocity <= 1.0f, "a velocity outside 0 to 1");
        check(note.beat >= 0.0 && note.length > 0.0 && note.beat + note.length <= end + 1e-9,
              "a note outside the piece");
    }
    return 0;
}
