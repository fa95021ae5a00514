// The parts every instrument of the synthesiser is built from: band-limited oscillators, noise, ADSR
// envelopes and a resonant filter, each a small value that makes one sample a call at 44.1 kHz. They hold no
// buffers and allocate nothing; an instrument owns one of each it needs for the life of one note.
//
// Call order: construct with the settings, then call next() once a sample. Frequencies may change between
// samples (setFrequency, setCutoff), which is how pitch sweeps and filter envelopes are made. Nothing here
// reads a clock or a global seed: the same calls give the same samples on every run.
#pragma once

#include <cstdint>

#include "show_clock.h"

namespace synth {

constexpr double sampleRate = 44100.0;
using showclock::secondsPerBeat;

// The frequency of a MIDI note number in equal temperament, A4 (69) at 440 Hz.
double noteFrequency(double midiNote);

enum class Waveform { sine, saw, square, triangle };

// A phase-accumulating oscillator, band-limited: low notes, with many harmonics, are corrected with polyBLEP
// at the steps of saw and square and polyBLAMP at the corners of triangle; high notes (above about 830 Hz),
// where those corrections let fold-back through, are summed from their harmonics below 20 kHz.
// pulseWidth is the square's high fraction of a period (0.5 a square wave); the others ignore it.
class Oscillator {
  public:
    Oscillator(Waveform waveform, double hz, double startPhase = 0.0, double pulseWidth = 0.5);
    void setFrequency(double hz);
    float next();  // -1 to 1

  private:
    Waveform waveform_;
    double phase_;
    double increment_;
    double pulseWidth_;
};

// White noise in -1 to 1 from a 32-bit xorshift generator; equal seeds give equal noise. A zero seed is
// replaced by a fixed non-zero one, since xorshift stays at zero.
class Noise {
  public:
    explicit Noise(std::uint32_t seed);
    float next();

  private:
    std::uint32_t state_;
};

// Times in seconds. Attack rises in a straight line; decay and release fall exponentially (reaching a
// thousandth of their distance, -60 dB, in the given time), which sounds even where a line sounds abrupt.
struct AdsrSettings {
    double attack = 0.005;
    double decay = 0.2;
    double sustain = 0.7;  // level, 0 to 1
    double release = 0.15;
};

// One note's envelope: the gate is open for gateSeconds from the first sample, then the release runs until
// finished() says the level has fallen below -80 dB. A gate of no length makes no sound.
class Envelope {
  public:
    Envelope(AdsrSettings const& settings, double gateSeconds);
    float next();
    bool finished() const { return finished_; }

  private:
    AdsrSettings settings_;
    long gateSamples_;
    long attackSamples_;
    double level_;
    long position_ = 0;
    double decayFactor_;
    double releaseFactor_;
    bool finished_ = false;
};

enum class FilterMode { lowPass, bandPass, highPass };

// A state-variable filter in topology-preserving (trapezoidal) form: it stays stable at any cutoff up to
// Nyquist and at full resonance, and a cutoff may move every sample without clicks. Resonance runs from 0
// (no peak) to 1 (a peak of about +40 dB, just short of self-oscillation); cutoffs are kept in 10 Hz to
// 0.49 of the sample rate.
class Filter {
  public:
    Filter(FilterMode mode, double cutoffHz, double resonance);
    void setCutoff(double hz);
    float next(float input);

  private:
    FilterMode mode_;
    double damping_;
    double gain_ = 0.0;
    double a1_ = 0.0, a2_ = 0.0, a3_ = 0.0;
    double state1_ = 0.0, state2_ = 0.0;
};

}  // namespace synth
