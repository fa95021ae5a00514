// The synthesiser's one entry point: renderMusic plays a score's notes through the instruments, mixes them
// (level, pan, sends to the delay and the reverb, ducking under the instruments whose row ducks the mix), and
// runs the master bus (the low end centred, then the look-ahead limiter), giving interleaved stereo (L, R)
// at 44.1 kHz in float. masterTo (mastering.h) then brings the result to the show's loudness.
//
// What it does not do: read or parse a score, encode Ogg, or play anything. Each call is independent and
// deterministic: the same notes and settings give the same bytes, with no clock or seed in play; a second
// thread plays half of each instrument's notes, summed in a fixed order, so the bytes do not depend on it.
// The returned buffer is the caller's; nothing is kept between calls.
//
// renderMusic's twin with a std::stop_token is for work that may be stopped part way (the edit mode's
// music, made again after a save): it looks at the token before every note and every stopCheckStride frames
// of the mix and the master bus, and throws bytes::WorkStopped (stop_request.h) once a stop is asked for.
// With a token that never stops it gives the same bytes as the other.
#pragma once

#include <array>
#include <stop_token>
#include <vector>

#include "effects.h"
#include "instrument_table.h"
#include "instruments.h"
#include "mastering.h"
#include "note_events.h"

// The defaults are the show's: each instrument's sound and channel from its row of the instrument table,
// which also says which instruments stay centred and which duck the mix.
struct MixSettings {
    // Indexed by the instrument's row of synth::instruments.
    std::array<synth::Sound, synth::instrumentCount> sounds = synth::column(&synth::Instrument::sound);
    std::array<synth::ChannelSettings, synth::instrumentCount> channels =
        synth::column(&synth::Instrument::channel);
    float delayReturn = 0.8f;
    float reverbReturn = 0.7f;
    float returnDuck = 0.4f;  // how deep the ducking pushes down the delay's and the reverb's returns

    synth::DelaySettings delay;
    synth::ReverbSettings reverb;
    synth::SidechainSettings sidechain;
    synth::LowEndSettings lowEnd;    // the master bus: the low end centred,
    synth::LimiterSettings limiter;  // then limited to the ceiling
};

// seconds of music from the start of the piece (at beat 0); notes and tails past the end are cut off.
// Throws std::invalid_argument "no instrument number N" for a note whose instrument is not a row of the
// table, before any rendering.
std::vector<float> renderMusic(NoteList const& notes, double seconds, MixSettings const& settings = {});
std::vector<float> renderMusic(NoteList const& notes, double seconds, MixSettings const& settings,
                               std::stop_token const& stop);
