// The synthesiser's one entry point: renderMusic plays a score's notes through the instruments, mixes them
// (level, pan, sends to the delay and the reverb, ducking under the kick), and runs the master bus (the low
// end centred, then the look-ahead limiter), giving interleaved stereo (L, R) at 44.1 kHz in float. masterTo
// (mastering.h) then brings the result to the show's loudness.
//
// What it does not do: read or parse a score, encode Ogg, or play anything. Each call is independent and
// deterministic: the same notes and settings give the same bytes, with no clock or seed in play; a second
// thread plays half of each instrument's notes, summed in a fixed order, so the bytes do not depend on it.
// The returned buffer is the caller's; nothing is kept between calls.
#pragma once

#include <vector>

#include "effects.h"
#include "instruments.h"
#include "mastering.h"
#include "note_events.h"

// One instrument's place in the mix. level multiplies its sound; pan runs from -1 (left) to 1 (right) and
// is ignored for kick and bass, which stay in the middle; the sends are the shares of its sound that go to
// the delay and the reverb; duck is how deep (0 to 1) the kick pushes it down.
struct ChannelSettings {
    float level = 1.0f;
    float pan = 0.0f;
    float delaySend = 0.0f;
    float reverbSend = 0.0f;
    float duck = 0.0f;
};

// The defaults are the show's mix, with about 6 dB of headroom under the ceiling for masterTo: kick and bass
// loudest and dry, the bass ducked deepest, hats to the
// sides, chords and lead sent to the delay, the pad and clap to the reverb.
struct MixSettings {
    ChannelSettings kick{0.5f, 0.0f, 0.0f, 0.0f, 0.0f};
    ChannelSettings clap{0.6f, 0.0f, 0.0f, 0.22f, 0.0f};
    ChannelSettings closedHat{0.6f, 0.25f, 0.0f, 0.05f, 0.1f};
    ChannelSettings openHat{0.45f, -0.2f, 0.0f, 0.08f, 0.2f};
    ChannelSettings shaker{0.2f, 0.4f, 0.0f, 0.1f, 0.1f};
    ChannelSettings bass{0.52f, 0.0f, 0.0f, 0.0f, 0.85f};
    ChannelSettings chords{0.65f, 0.0f, 0.2f, 0.18f, 0.6f};
    ChannelSettings pad{0.18f, 0.0f, 0.0f, 0.35f, 0.5f};
    ChannelSettings lead{0.27f, 0.1f, 0.3f, 0.2f, 0.3f};
    float delayReturn = 0.8f;
    float reverbReturn = 0.7f;
    float returnDuck = 0.4f;  // how deep the kick pushes down the delay's and the reverb's returns

    synth::SoundSettings sound;
    synth::DelaySettings delay;
    synth::ReverbSettings reverb;
    synth::SidechainSettings sidechain;
    synth::LowEndSettings lowEnd;    // the master bus: the low end centred,
    synth::LimiterSettings limiter;  // then limited to the ceiling

    ChannelSettings const& channel(synth::Instrument instrument) const;
};

// seconds of music from the start of the piece (at beat 0); notes and tails past the end are cut off.
// Throws std::invalid_argument "no instrument named NAME" for a note of an unknown instrument, before any
// rendering.
std::vector<float> renderMusic(NoteList const& notes, double seconds, MixSettings const& settings = {});
