// One note of the score, as the synthesiser plays it: which instrument, when (in beats from the start
// of the piece, on the show clock of show_clock.h), for how long, how high and how hard. The instrument is
// the index of its row in synth::instruments (instrument_table.h), resolved from its name by the score's
// parser (or synth::instrumentNamed), so nothing downstream looks a name up again.
#pragma once
#include <cstddef>
#include <vector>
struct NoteEvent {
    std::size_t instrument = 0;  // its row of synth::instruments
    double beat = 0.0;           // start, in beats from the start of the piece
    double length = 0.25;        // in beats (drums may ignore it)
    int pitch = 60;              // MIDI note number (drums may ignore it)
    float velocity = 1.0f;       // 0 to 1
};
using NoteList = std::vector<NoteEvent>;  // in order of beat, then instrument name, pitch, length, velocity
