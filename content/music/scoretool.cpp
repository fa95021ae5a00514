// scoretool: compiles a score with its arrangement and prints the note events, for authors checking what
// they wrote.
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "arrangement_text.h"
#include "cli.h"
#include "file_bytes.h"
#include "instrument_table.h"
#include "score_text.h"

namespace {

const char* const usage =
    "usage: scoretool notes SCORE ARRANGEMENT   print the notes of SCORE laid on ARRANGEMENT's sections,\n"
    "                                           one a line: BEAT INSTRUMENT PITCH LENGTH VELOCITY\n"
    "       scoretool --help\n"
    "\n"
    "Beats count from the start of the piece, 4 a bar; lengths are in beats, pitches MIDI note numbers.\n"
    "The score's text form is described in content/music/score_text.h. Errors name the file and line:\n"
    "FILE:LINE: message; nothing is printed then.\n";

// The shortest text that reads back to the same number.
template <typename Number>
std::string shortest(Number value) {
    // Long enough for the shortest form of a double, at most 24 characters. to_chars adds no
    // terminating zero, so the string is built up to written.ptr.
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}

// Parses the arrangement first, because compileScore needs it to lay the score out. The paths are
// passed along with the text so that the parsers can name the file in their errors.
void notes(const std::string& scorePath, const std::string& arrangementPath) {
    const Arrangement arrangement = parseArrangement(bytes::readText(arrangementPath), arrangementPath);
    const NoteList notes = compileScore(parseScore(bytes::readText(scorePath), scorePath), arrangement);
    // The listing is gathered whole and printed once, so an exception on the way leaves standard
    // output empty.
    std::string listing;
    for (const NoteEvent& note : notes) {
        listing += shortest(note.beat) + " " + std::string(synth::instruments[note.instrument].name) + " " +
                   std::to_string(note.pitch) + " " + shortest(note.length) + " " + shortest(note.velocity) +
                   "\n";
    }
    std::fputs(listing.c_str(), stdout);
}

// --help counts only as the sole argument, and notes needs exactly two paths after it. Other
// combinations, including no arguments at all, end in the UsageError.
void run(const std::vector<std::string>& args) {
    if (args.size() == 1 && args[0] == "--help") {
        std::fputs(usage, stdout);
    } else if (args.size() == 3 && args[0] == "notes") {
        notes(args[1], args[2]);
    } else {
        throw UsageError("bad arguments (see scoretool --help)");
    }
}

}  // namespace

int main(int argc, char** argv) {
    return runTool("scoretool", argc, argv, run);
}
