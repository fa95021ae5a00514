// One note of the score, as the synthesiser plays it: which instrument, when (in beats from the start
// of the piece, 128 beats per minute, 4 beats a bar), for how long, how high and how hard.
#pragma once
#include <string>
#include <vector>
struct NoteEvent {
    std::string instrument;  // "kick", "clap", "closedhat", "openhat", "shaker", "bass", "chords", "pad", "lead"
    double beat = 0.0;       // start, in beats from the start of the piece
    double length = 0.25;    // in beats (drums may ignore it)
    int pitch = 60;          // MIDI note number (drums may ignore it)
    float velocity = 1.0f;   // 0 to 1
};
using NoteList = std::vector<NoteEvent>;  // in order of beat, then instrument
