#include "voice_parts.h"

#include <algorithm>
#include <cmath>

namespace synth {

namespace {

constexpr double pi = 3.14159265358979323846;

// The polyBLEP residual of a downward step of 2 at phase 0, for a phase t and an increment dt a sample:
// non-zero only within one sample on either side of the step.
double stepResidual(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// The polyBLAMP residual of a corner at phase 0 whose slope rises by one a sample: the integral of the
// step residual, symmetric about the corner.
double cornerResidual(double t, double dt) {
    double distance = 1.0;
    if (t < dt) {
        distance = t / dt;
    } else if (t > 1.0 - dt) {
        distance = (1.0 - t) / dt;
    }
    const double d = 1.0 - distance;
    return d * d * d / 6.0;
}

double wrapped(double phase) {
    return phase - std::floor(phase);
}

// Above this many harmonics below the top of hearing the polyBLEP residue is far down; below it, where
// polyBLEP lets fold-back through near the harmonics, the harmonics are summed one by one instead.
constexpr int summedHarmonicsAtMost = 24;
constexpr double topHarmonicHz = 20000.0;
// Harmonics fade out over the last 2 kHz below the top, so that a sweep adds and drops them without clicks.
constexpr double harmonicFadeHz = 2000.0;

// The band-limited wave as a sum of its harmonics at phase t: the rotation e^(i 2 pi k t) is stepped
// harmonic by harmonic, and for the pulse a second rotation gives the copy delayed by its width.
double summedWave(Waveform waveform, double t, double hz, double pulseWidth) {
    const double angle = 2.0 * pi * t;
    const double cosine = std::cos(angle), sine = std::sin(angle);
    const double widthCosine = std::cos(2.0 * pi * pulseWidth), widthSine = std::sin(2.0 * pi * pulseWidth);
    double harmonicCosine = 1.0, harmonicSine = 0.0;
    double delayCosine = 1.0, delaySine = 0.0;
    double sum = 0.0;
    for (int k = 1; k * hz < topHarmonicHz; ++k) {
        const double c = harmonicCosine * cosine - harmonicSine * sine;
        harmonicSine = harmonicSine * cosine + harmonicCosine * sine;
        harmonicCosine = c;
        const double d = delayCosine * widthCosine - delaySine * widthSine;
        delaySine = delaySine * widthCosine + delayCosine * widthSine;
        delayCosine = d;
        const double weight = std::min(1.0, (topHarmonicHz - k * hz) / harmonicFadeHz) / k;
        switch (waveform) {
            case Waveform::saw:
                sum -= weight * harmonicSine;
                break;
            case Waveform::square:
                // The saw delayed by the pulse width (sin(k (angle - width))) less the saw itself.
                sum += weight * (harmonicSine - (harmonicSine * delayCosine - harmonicCosine * delaySine));
                break;
            case Waveform::triangle:
                sum -= (k % 2 == 1) ? weight / k * harmonicCosine * 4.0 / pi : 0.0;
                break;
            case Waveform::sine:
                return sine;
        }
    }
    return waveform == Waveform::square ? 2.0 / pi * sum + 2.0 * pulseWidth - 1.0 : 2.0 / pi * sum;
}

// -60 dB over the given time, one factor a sample; a zero time means at once.
double fallFactor(double seconds) {
    return seconds <= 0.0 ? 0.0 : std::exp(std::log(0.001) / (seconds * sampleRate));
}

}  // namespace

double noteFrequency(double midiNote) {
    return 440.0 * std::exp2((midiNote - 69.0) / 12.0);
}

Oscillator::Oscillator(Waveform waveform, double hz, double startPhase, double pulseWidth)
    : waveform_(waveform), phase_(wrapped(startPhase)), increment_(0.0), pulseWidth_(pulseWidth) {
    setFrequency(hz);
}

void Oscillator::setFrequency(double hz) {
    increment_ = std::clamp(hz / sampleRate, 0.0, 0.5);
}

float Oscillator::next() {
    const double t = phase_;
    const double dt = increment_;
    double value = 0.0;
    if (waveform_ != Waveform::sine && dt * sampleRate * summedHarmonicsAtMost > topHarmonicHz) {
        phase_ = wrapped(t + dt);
        return float(summedWave(waveform_, t, dt * sampleRate, pulseWidth_));
    }
    switch (waveform_) {
        case Waveform::sine:
            value = std::sin(2.0 * pi * t);
            break;
        case Waveform::saw:
            value = 2.0 * t - 1.0 - stepResidual(t, dt);
            break;
        case Waveform::square:
            value = (t < pulseWidth_ ? 1.0 : -1.0) + stepResidual(t, dt) -
                    stepResidual(wrapped(t + 1.0 - pulseWidth_), dt);
            break;
        case Waveform::triangle:
            // Lowest at phase 0, highest at one half; the slope changes by 8 a period at each corner.
            value = 1.0 - 4.0 * std::abs(t - 0.5) +
                    8.0 * dt * (cornerResidual(t, dt) - cornerResidual(wrapped(t + 0.5), dt));
            break;
    }
    phase_ = wrapped(t + dt);
    return float(value);
}

Noise::Noise(std::uint32_t seed) : state_(seed == 0 ? 0x9e3779b9u : seed) {}

float Noise::next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return float(double(state_) / 2147483648.0 - 1.0);
}

Envelope::Envelope(AdsrSettings const& settings, double gateSeconds)
    : settings_(settings),
      gateSamples_(std::lround(std::max(gateSeconds, 0.0) * sampleRate)),
      attackSamples_(std::lround(std::max(settings.attack, 0.0) * sampleRate)),
      // Without an attack the note starts at full level and goes straight into its decay.
      level_(attackSamples_ == 0 ? 1.0 : 0.0),
      decayFactor_(fallFactor(settings.decay)),
      releaseFactor_(fallFactor(settings.release)) {}

float Envelope::next() {
    if (position_ < gateSamples_) {
        if (position_ < attackSamples_) {
            level_ = double(position_ + 1) / double(attackSamples_);
        } else {
            level_ = settings_.sustain + (level_ - settings_.sustain) * decayFactor_;
        }
    } else {
        level_ *= releaseFactor_;
        finished_ = level_ < 1e-4;
    }
    ++position_;
    return float(level_);
}

Filter::Filter(FilterMode mode, double cutoffHz, double resonance)
    : mode_(mode), damping_(2.0 - 1.98 * std::clamp(resonance, 0.0, 1.0)) {
    setCutoff(cutoffHz);
}

void Filter::setCutoff(double hz) {
    gain_ = std::tan(pi * std::clamp(hz, 10.0, 0.49 * sampleRate) / sampleRate);
    a1_ = 1.0 / (1.0 + gain_ * (gain_ + damping_));
    a2_ = gain_ * a1_;
    a3_ = gain_ * a2_;
}

float Filter::next(float input) {
    const double v3 = input - state2_;
    const double v1 = a1_ * state1_ + a2_ * v3;
    const double v2 = state2_ + a2_ * state1_ + a3_ * v3;
    state1_ = 2.0 * v1 - state1_;
    state2_ = 2.0 * v2 - state2_;
    switch (mode_) {
        case FilterMode::lowPass:
            return float(v2);
        case FilterMode::bandPass:
            return float(v1);
        case FilterMode::highPass:
            break;
    }
    return float(input - damping_ * v1 - v2);
}

}  // namespace synth
