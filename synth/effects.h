// The mix's effects: a ping-pong delay on the beat grid, a reverb, and the sidechain's ducking curve. Each
// works on a whole track at once (the synthesiser renders offline), returns a new buffer and keeps nothing.
// The delay and the reverb take a send and return only the wet sound; both high-pass what they are sent, so
// the kick and the bass stay dry and mono in the low end. The limiter of the master bus is in mastering.h.
//
// Call order: free; render_music.cpp sums the sends of every instrument, passes them here once, and adds
// the returns to the dry mix. Each has a twin that takes a std::stop_token and throws bytes::WorkStopped
// (stop_request.h) once a stop is asked for, checked every stopCheckStride frames (the ducking curve: every
// note); with a token that never stops it returns the same samples.
#pragma once

#include <cstddef>
#include <stop_token>
#include <vector>

#include "note_events.h"
#include "stereo_track.h"

namespace synth {

// Echoes beats apart at the show's tempo (0.75: a dotted eighth), alternating left and right, each
// feedback times the one before and darker by a low-pass in the loop.
struct DelaySettings {
    double beats = 0.75;
    double feedback = 0.42;
    double dampingHz = 3800.0;
    double highPassHz = 300.0;
};

StereoTrack echo(StereoTrack const& send, DelaySettings const& settings);
StereoTrack echo(StereoTrack const& send, DelaySettings const& settings, std::stop_token const& stop);

// A feedback delay network of eight lines mixed by a Hadamard matrix after two diffusing all-passes:
// dense, smooth and cheap (eight reads a sample). The lines' lengths are mutually prime so their echoes
// never line up.
struct ReverbSettings {
    double decaySeconds = 2.4;  // to -60 dB, at low frequencies
    double dampingHz = 5500.0;  // highs die sooner above this
    double preDelaySeconds = 0.018;
    double size = 1.0;  // scales the line lengths
    double highPassHz = 250.0;
};

StereoTrack reverberate(StereoTrack const& send, ReverbSettings const& settings);
StereoTrack reverberate(StereoTrack const& send, ReverbSettings const& settings, std::stop_token const& stop);

// The ducking curve, driven by the notes of the instruments whose row ducks the mix (instrument_table.h;
// in the show, the kick): 0 where none sounds, 1 at each such note's onset. It falls to full depth over
// attackSeconds before the onset (offline, the curve can look ahead, so the kick's first cycle finds the
// room already clear) and recovers smoothly over releaseSeconds. The notes' velocities scale their dips.
struct SidechainSettings {
    double attackSeconds = 0.004;
    double releaseSeconds = 0.24;
};

// One value a frame over frames frames.
std::vector<float> duckingCurve(NoteList const& notes, std::size_t frames, SidechainSettings const& settings);
std::vector<float> duckingCurve(NoteList const& notes, std::size_t frames, SidechainSettings const& settings,
                                std::stop_token const& stop);

}  // namespace synth
