// scoretool: compiles a score with its arrangement and prints the note events, for authors checking what
// they wrote.
#include <charconv>
#include <cstdio>
#include <string>

#include "arrangement_text.h"
#include "cli.h"
#include "file_bytes.h"
#include "instrument_table.h"
#include "score_text.h"

namespace {

const char* const notesHelp =
    "Beats count from the start of the piece, 4 a bar; lengths are in beats, pitches MIDI note numbers.\n"
    "The score's text form is described in synth/score_text.h. Errors name the file and line:\n"
    "FILE:LINE: message; nothing is printed then. Limits: a show of at most 3840 bars (two hours), a piece\n"
    "of at most a million notes.";

// The shortest text that reads back to the same number.
template <typename Number>
std::string shortest(Number value) {
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}

void notes(const std::string& scorePath, const std::string& arrangementPath) {
    const Arrangement arrangement = parseArrangement(bytes::readText(arrangementPath), arrangementPath);
    const NoteList notes = compileScore(parseScore(bytes::readText(scorePath), scorePath), arrangement);
    std::string listing;
    for (const NoteEvent& note : notes) {
        listing += shortest(note.beat) + " " + std::string(synth::instruments[note.instrument].name) + " " +
                   std::to_string(note.pitch) + " " + shortest(note.length) + " " + shortest(note.velocity) +
                   "\n";
    }
    std::fputs(listing.c_str(), stdout);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app("", "scoretool");
    app.footer(notesHelp);
    app.require_subcommand(1);
    std::string scorePath;
    std::string arrangementPath;
    CLI::App* notesCommand = app.add_subcommand(
        "notes",
        "print the notes of SCORE laid on ARRANGEMENT's sections, one a line: BEAT INSTRUMENT PITCH LENGTH "
        "VELOCITY");
    notesCommand->add_option("SCORE", scorePath)->required();
    notesCommand->add_option("ARRANGEMENT", arrangementPath)->required();
    notesCommand->callback([&] { notes(scorePath, arrangementPath); });
    return cli::runTool(app, argc, argv);
}
