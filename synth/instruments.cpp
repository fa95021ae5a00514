/*
 * Turns one note and its instrument's settings into stereo samples. playNote calls renderNote,
 * which seeds the noise from the note and lets the type held in the Sound pick a play overload.
 * Each play builds its oscillators, filters and envelope afresh and hands addVoice a lambda that
 * makes one frame a call, so nothing carries over between notes. The lambdas advance that state,
 * so they must run once a frame, in order from index 0, as addVoice does.
 */
#include "instruments.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace synth {

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double minus60Db = -6.907755278982137;  // ln(0.001)

// A level that falls to -60 dB at the given time.
double fall(double seconds, double over) {
    // The loss in decibels grows evenly with time: half of over gives -30 dB, a factor of about
    // 0.032.
    return std::exp(minus60Db * seconds / over);
}

double detuned(double hz, double cents) {
    return hz * std::exp2(cents / 1200.0);
}

// Each voice's own noise, from what the note is, so that renders agree whatever order notes are played in.
std::uint32_t seedOf(NoteEvent const& note) {
    // Unsigned arithmetic may wrap here. Velocity and length do not enter: two notes of one
    // instrument at the same frame and pitch get the same noise.
    std::uint32_t seed = std::uint32_t(frameOfBeat(note.beat)) * 2654435761u;
    seed ^= std::uint32_t(note.pitch) * 40503u + std::uint32_t(note.instrument) * 0x9e3779b9u;
    return seed;
}

// A noise for each side, as far apart as spread says (instruments.h): a common noise and a second one
// added to the left and taken from the right, in shares that keep both sides equally loud.
class StereoNoise {
  public:
    // The squares of the shares add to 1. At a spread of 0 they are 1 and 0 and both sides are
    // equal; at 1 both are about 0.707 and the sides are uncorrelated.
    StereoNoise(std::uint32_t seed, double spread)
        : common_(seed),
          apart_(seed ^ 0x6d2b79f5u),
          commonShare_(float(std::cos(spread * pi / 4.0))),
          apartShare_(float(std::sin(spread * pi / 4.0))) {}
    void next(float& left, float& right) {
        const float common = commonShare_ * common_.next(), apart = apartShare_ * apart_.next();
        left = common + apart;
        right = common - apart;
    }

  private:
    Noise common_, apart_;
    float commonShare_, apartShare_;
};

// Runs a voice from the note's first sample: voice(index, left, right) sets the index-th sample's two
// values and says whether it sounds on. Samples before the music's start are made but not kept; the voice
// stops at the music's end.
template <typename Voice>
void addVoice(NoteSound& sound, std::int64_t start, Voice&& voice) {
    // For a note starting at frame -100 the sound starts at 0 with the sample of index 100; the
    // earlier ones still run, to bring filters, phases and envelope forward.
    sound.start = std::max<std::int64_t>(start, 0);
    for (std::int64_t frame = start; frame < sound.musicFrames; ++frame) {
        float left = 0.0f, right = 0.0f;
        // The sample on which the voice says it is over is dropped.
        if (!voice(frame - start, left, right)) {
            return;
        }
        if (frame >= 0) {
            sound.left.push_back(left);
            sound.right.push_back(right);
        }
    }
}

// One overload of play a sound, picked by the type of its settings; the pitched sounds have no noise and
// leave the seed unused.
void play(KickSettings const& kick, NoteEvent const& note, std::uint32_t seed, NoteSound& track) {
    Noise noise(seed);
    Filter clickTone(FilterMode::bandPass, 3200.0, 0.2);
    double phase = 0.0;
    // Divides by tanh(1.6), about 0.92, so that the saturated body still peaks at 1.
    const double drive = 1.6, driveNormal = 1.0 / std::tanh(drive);
    addVoice(track, frameOfBeat(note.beat), [&](std::int64_t index, float& left, float& right) {
        const double t = double(index) / sampleRate;
        // At sweepSeconds e^-3, about 5 percent, of the way from startHz to endHz is left.
        const double hz = kick.endHz + (kick.startHz - kick.endHz) * std::exp(-3.0 * t / kick.sweepSeconds);
        const double level =
            t < kick.holdSeconds ? 1.0 : fall(t - kick.holdSeconds, kick.decaySeconds - kick.holdSeconds);
        // The level sits inside the tanh, so the body is driven hard while loud and turns into a
        // cleaner sine as it falls.
        const double body = std::tanh(drive * level * std::sin(2.0 * pi * phase)) * driveNormal;
        // The pitch moves, so the phase is summed frame by frame; hz times t would give the wrong
        // pitch during the sweep. Dropping whole cycles keeps it in 0 to 1.
        phase += hz / sampleRate;
        phase -= std::floor(phase);
        const double click = kick.click * clickTone.next(noise.next()) * std::exp(-t / 0.0025);
        left = right = float(note.velocity * 0.9 * (body + click));
        return t < kick.decaySeconds;
    });
}

void play(ClapSettings const& clap, NoteEvent const& note, std::uint32_t seed, NoteSound& track) {
    StereoNoise noise(seed, clap.spread);
    Filter toneLeft(FilterMode::bandPass, clap.toneHz, 0.35),
        toneRight(FilterMode::bandPass, clap.toneHz, 0.35);
    const double lastBurst = (clap.bursts - 1) * clap.burstSpacingSeconds;
    addVoice(track, frameOfBeat(note.beat), [&](std::int64_t index, float& left, float& right) {
        const double t = double(index) / sampleRate;
        double level = t >= lastBurst ? 0.7 * fall(t - lastBurst, clap.tailSeconds) : 0.0;
        for (int burst = 0; burst < clap.bursts; ++burst) {
            const double since = t - burst * clap.burstSpacingSeconds;
            // Bursts still to come are skipped, as their exponential would exceed 1. Taking the
            // greatest level rather than the sum keeps overlapping bursts at 1 or below.
            level = since >= 0.0 ? std::max(level, std::exp(-since / 0.0028)) : level;
        }
        float noiseLeft, noiseRight;
        noise.next(noiseLeft, noiseRight);
        const double gain = note.velocity * 1.8 * level;
        left = float(gain * toneLeft.next(noiseLeft));
        right = float(gain * toneRight.next(noiseRight));
        return t < lastBurst + clap.tailSeconds;
    });
}

void play(HatSettings const& hat, NoteEvent const& note, std::uint32_t seed, NoteSound& track) {
    StereoNoise noise(seed, hat.spread);
    // Inharmonic, and all low enough for the oscillators' cheap polyBLEP path: only their upper partials pass
    // the high-pass.
    std::array<Oscillator, 6> partials{
        Oscillator(Waveform::square, 317.0),      Oscillator(Waveform::square, 367.0, 0.3),
        Oscillator(Waveform::square, 422.0, 0.6), Oscillator(Waveform::square, 479.0, 0.1),
        Oscillator(Waveform::square, 541.0, 0.8), Oscillator(Waveform::square, 601.0, 0.45)};
    // Copied before any sample has passed, so both sides begin alike and then keep their own
    // state.
    Filter highPassLeft(FilterMode::highPass, hat.highPassHz, 0.1), highPassRight = highPassLeft;
    // A Butterworth knee (Q of 0.7): the hiss above the cutoff falls away, the sizzle under it stays.
    Filter lowPassLeft(FilterMode::lowPass, hat.lowPassHz, 0.296), lowPassRight = lowPassLeft;
    addVoice(track, frameOfBeat(note.beat), [&](std::int64_t index, float& left, float& right) {
        const double t = double(index) / sampleRate;
        double metal = 0.0;
        for (Oscillator& partial : partials) {
            metal += partial.next();
        }
        float noiseLeft, noiseRight;
        noise.next(noiseLeft, noiseRight);
        // The level climbs from 0 within the first millisecond, so the onset does not click.
        const double level = note.velocity * std::min(1.0, t / 0.001) * fall(t, hat.decaySeconds);
        // Dividing by 6 averages the partials. Both sides get the same metal, so only the noise
        // tells them apart.
        left = float(level * lowPassLeft.next(highPassLeft.next(float(noiseLeft + hat.metal * metal / 6.0))));
        right =
            float(level * lowPassRight.next(highPassRight.next(float(noiseRight + hat.metal * metal / 6.0))));
        return t < hat.decaySeconds;
    });
}

void play(ShakerSettings const& shaker, NoteEvent const& note, std::uint32_t seed, NoteSound& track) {
    StereoNoise noise(seed, shaker.spread);
    Filter toneLeft(FilterMode::bandPass, shaker.toneHz, shaker.resonance), toneRight = toneLeft;
    addVoice(track, frameOfBeat(note.beat), [&](std::int64_t index, float& left, float& right) {
        const double t = double(index) / sampleRate;
        // With a 15 ms swell and a 60 ms decay the voice ends at 75 ms. A swell of zero goes
        // straight to the fall and is never divided by.
        const double level = t < shaker.swellSeconds ? t / shaker.swellSeconds
                                                     : fall(t - shaker.swellSeconds, shaker.decaySeconds);
        float noiseLeft, noiseRight;
        noise.next(noiseLeft, noiseRight);
        left = float(note.velocity * 1.4 * level * toneLeft.next(noiseLeft));
        right = float(note.velocity * 1.4 * level * toneRight.next(noiseRight));
        return t < shaker.swellSeconds + shaker.decaySeconds;
    });
}

// Sine and saw at one pitch share a low-pass and go equally to both sides. The note's length only
// shapes the envelope; the voice runs until that has finished.
void play(BassSettings const& bass, NoteEvent const& note, std::uint32_t /*seed*/, NoteSound& track) {
    const double hz = noteFrequency(note.pitch);
    Oscillator sine(Waveform::sine, hz);
    Oscillator saw(Waveform::saw, hz);
    Envelope envelope(bass.envelope, note.length * secondsPerBeat);
    Filter lowPass(FilterMode::lowPass, bass.filter.cutoffHz, bass.filter.resonance);
    addVoice(track, frameOfBeat(note.beat), [&](std::int64_t index, float& left, float& right) {
        const double t = double(index) / sampleRate;
        lowPass.setCutoff(bass.filter.cutoffAt(t, note.velocity));
        const double level = envelope.next();
        left = right =
            float(note.velocity * 0.8 * level * lowPass.next(float(sine.next() + bass.saw * saw.next())));
        return !envelope.finished();
    });
}

void play(ChordSettings const& chord, NoteEvent const& note, std::uint32_t /*seed*/, NoteSound& track) {
    const double hz = noteFrequency(note.pitch);
    Oscillator sawLeft(Waveform::saw, detuned(hz, -chord.detuneCents));
    Oscillator sawRight(Waveform::saw, detuned(hz, chord.detuneCents), 0.37);
    Filter lowPassLeft(FilterMode::lowPass, chord.filter.cutoffHz, chord.filter.resonance);
    Filter lowPassRight(FilterMode::lowPass, chord.filter.cutoffHz, chord.filter.resonance);
    Envelope envelope(chord.envelope, note.length * secondsPerBeat);
    addVoice(track, frameOfBeat(note.beat), [&](std::int64_t index, float& left, float& right) {
        const double t = double(index) / sampleRate;
        const double cutoff = chord.filter.cutoffAt(t, note.velocity);
        lowPassLeft.setCutoff(cutoff);
        lowPassRight.setCutoff(cutoff);
        const double level = note.velocity * 0.3 * envelope.next();
        // Some of each saw crosses to the other side: wide, but still whole when summed to mono.
        const float first = sawLeft.next(), second = sawRight.next(), crossfeed = float(chord.crossfeed);
        left = float(level * lowPassLeft.next(first + crossfeed * second));
        right = float(level * lowPassRight.next(second + crossfeed * first));
        return !envelope.finished();
    });
}

void play(PadSettings const& pad, NoteEvent const& note, std::uint32_t /*seed*/, NoteSound& track) {
    const double hz = noteFrequency(note.pitch);
    const double d = pad.detuneCents;
    // The saws are spaced evenly: for a detune of 9 cents they lie at -9, -3, 3 and 9.
    std::array<Oscillator, 4> saws{
        Oscillator(Waveform::saw, detuned(hz, -d), 0.0), Oscillator(Waveform::saw, detuned(hz, -d / 3), 0.25),
        Oscillator(Waveform::saw, detuned(hz, d / 3), 0.5), Oscillator(Waveform::saw, detuned(hz, d), 0.75)};
    Filter lowPassLeft(FilterMode::lowPass, pad.cutoffHz, pad.resonance);
    Filter lowPassRight(FilterMode::lowPass, pad.cutoffHz, pad.resonance);
    Envelope envelope(pad.envelope, note.length * secondsPerBeat);
    // Each pitch drifts from its own point of the cycle, so the voices of a chord do not breathe as one.
    const double driftStart = 0.17 * note.pitch;
    const bool centred = hz < pad.centredBelowHz;
    addVoice(track, frameOfBeat(note.beat), [&](std::int64_t index, float& left, float& right) {
        const double t = double(index) / sampleRate;
        // The drift is slow: moving the cutoffs every 32 samples is as smooth and spares most tangents.
        if (index % 32 == 0) {
            // The drift start is in cycles: pitch 60 begins at 10.2, a fifth of the way through
            // the sine. Index 0 passes the test above, so the cutoffs are set before anything is
            // filtered.
            const double cutoff =
                pad.cutoffHz + pad.driftHz * std::sin(2.0 * pi * (driftStart + pad.driftPerSecond * t));
            lowPassLeft.setCutoff(cutoff);
            lowPassRight.setCutoff(cutoff * 1.07);
        }
        const double level = note.velocity * 0.3 * envelope.next();
        // Each side takes one pair, saws 0 and 2 left, 1 and 3 right, so both pairs are equally
        // wide. Centred, a side carries all four, halved to peak no higher than two.
        const float first = saws[0].next() + saws[2].next(), second = saws[1].next() + saws[3].next();
        left = float(level * lowPassLeft.next(centred ? 0.5f * (first + second) : first));
        right = float(level * lowPassRight.next(centred ? 0.5f * (first + second) : second));
        return !envelope.finished();
    });
}

void play(LeadSettings const& lead, NoteEvent const& note, std::uint32_t /*seed*/, NoteSound& track) {
    const double hz = noteFrequency(note.pitch);
    Oscillator pulse(Waveform::square, hz, 0.0, lead.pulseWidth);
    // With 14 side cents the saws lie 7 below and 7 above detuneCents, while the pulse stays at
    // the note's own pitch.
    Oscillator sawLeft(Waveform::saw, detuned(hz, lead.detuneCents - lead.sideCents / 2), 0.5);
    Oscillator sawRight(Waveform::saw, detuned(hz, lead.detuneCents + lead.sideCents / 2), 0.5);
    Filter lowPassLeft(FilterMode::lowPass, lead.filter.cutoffHz, lead.filter.resonance),
        lowPassRight = lowPassLeft;
    Envelope envelope(lead.envelope, note.length * secondsPerBeat);
    addVoice(track, frameOfBeat(note.beat), [&](std::int64_t index, float& left, float& right) {
        const double t = double(index) / sampleRate;
        // The vibrato is absent until its delay is over, then deepens to full over 0.15 s, so the
        // pitch does not jump when it sets in.
        const double vibratoDepth = std::clamp((t - lead.vibratoDelaySeconds) / 0.15, 0.0, 1.0);
        const double cents = lead.vibratoCents * vibratoDepth * std::sin(2.0 * pi * lead.vibratoHz * t);
        // Each frequency is worked out from hz, not from its last value, so the shifts do not add
        // up over the note.
        pulse.setFrequency(detuned(hz, cents));
        sawLeft.setFrequency(detuned(hz, cents + lead.detuneCents - lead.sideCents / 2));
        sawRight.setFrequency(detuned(hz, cents + lead.detuneCents + lead.sideCents / 2));
        const double cutoff = lead.filter.cutoffAt(t, note.velocity);
        lowPassLeft.setCutoff(cutoff);
        lowPassRight.setCutoff(cutoff);
        const double level = note.velocity * 0.4 * envelope.next();
        // Read once a frame and shared: a second call would advance the pulse twice as fast.
        const float middle = pulse.next();
        left = float(level * lowPassLeft.next(float(middle + 0.6 * sawLeft.next())));
        right = float(level * lowPassRight.next(float(middle + 0.6 * sawRight.next())));
        return !envelope.finished();
    });
}

}  // namespace

// A softer note opens the filter less. At closeSeconds a thousandth of the opening is left.
double FilterSweep::cutoffAt(double seconds, double velocity) const {
    return cutoffHz + openHz * velocity * fall(seconds, closeSeconds);
}

// Rounded to the nearest frame from the beat itself, so errors do not build up along the music; a
// negative beat gives a negative frame, which addVoice handles.
std::int64_t frameOfBeat(double beat) {
    return std::llround(beat * secondsPerBeat * sampleRate);
}

NoteSound renderNote(Sound const& sound, NoteEvent const& note, std::size_t musicFrames) {
    NoteSound rendered;
    rendered.musicFrames = std::int64_t(musicFrames);
    const std::uint32_t seed = seedOf(note);
    // The overloads are matched when compiled, so an alternative of Sound without a play overload
    // does not build.
    std::visit([&](auto const& settings) { play(settings, note, seed, rendered); }, sound);
    // A note that begins past the end has no samples; its start is pulled back to the end so that
    // it stays within the track.
    rendered.start = std::min(rendered.start, rendered.musicFrames);
    return rendered;
}

// Adds to what the track holds, so overlapping notes sum. The indices stay in range because
// addVoice stops at musicFrames, here the track's own length.
void playNote(Sound const& sound, NoteEvent const& note, StereoTrack& track) {
    const NoteSound rendered = renderNote(sound, note, track.frames());
    for (std::size_t index = 0; index < rendered.frames(); ++index) {
        track.left[std::size_t(rendered.start) + index] += rendered.left[index];
        track.right[std::size_t(rendered.start) + index] += rendered.right[index];
    }
}

}  // namespace synth
