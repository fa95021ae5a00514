// The mix's effects: a ping-pong delay on the beat grid, a reverb, and the sidechain's ducking curve. Each
// is a stage that keeps its state from one block of frames to the next, so that the synthesiser can make
// music of any length in a memory of its own size; the whole-track functions run the same stages over a
// whole track at once and keep nothing. The delay and the reverb take a send and return only the wet sound;
// both high-pass what they are sent, so the kick and the bass stay dry and mono in the low end. The limiter
// of the master bus is in mastering.h.
//
// Call order: render_music.cpp sums the sends of every instrument, block by block, passes each block of
// the sends to its stage in order from the start of the music, and adds the returns to the dry mix. A
// block's result is the same as the same frames of the whole-track function's. The whole-track functions
// have twins that take a std::stop_token and throw bytes::WorkStopped (stop_request.h) once a stop is asked
// for, checked every stopCheckStride frames (the ducking curve: before it starts); with a token that never
// stops they return the same samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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

// The wet sound of each block of the send, into a wet track of the same length.
class Echo {
  public:
    explicit Echo(DelaySettings const& settings);
    ~Echo();
    void process(StereoTrack const& send, StereoTrack& wet);

  private:
    struct State;
    std::unique_ptr<State> state_;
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

// The wet sound of each block of the send, into a wet track of the same length.
class Reverb {
  public:
    explicit Reverb(ReverbSettings const& settings);
    ~Reverb();
    void process(StereoTrack const& send, StereoTrack& wet);

  private:
    struct State;
    std::unique_ptr<State> state_;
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

// The curve a block at a time, blocks read in order from the start: read fills `curve` with the values of
// the frames from firstFrame on, as many as it holds. It keeps each ducking note's onset and velocity.
class DuckingCurve {
  public:
    DuckingCurve(NoteList const& notes, SidechainSettings const& settings);
    void read(std::int64_t firstFrame, std::vector<float>& curve);

  private:
    struct Dip {
        std::int64_t onset;
        float velocity;
    };
    std::int64_t attack_, release_;
    std::vector<Dip> dips_;  // in order of onset
    std::size_t next_ = 0;   // the first dip that may still reach the next block
};

// One value a frame over frames frames.
std::vector<float> duckingCurve(NoteList const& notes, std::size_t frames, SidechainSettings const& settings);
std::vector<float> duckingCurve(NoteList const& notes, std::size_t frames, SidechainSettings const& settings,
                                std::stop_token const& stop);

}  // namespace synth
