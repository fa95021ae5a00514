// The synthesiser's sounds: each plays one NoteEvent into a stereo track, adding its sound from the
// note's start (its beat on the show clock, rounded to the nearest sample) until its tail has died
// away or the track ends. No samples and no patches: every sound is made here from the voice parts
// (oscillators, noise, envelopes, filters). The sounds do not pan, send or duck; the mix does
// (render_music.h). Kick and bass play the same signal on both channels, so the low end stays mono.
// The noisy sounds (clap, hats, shaker) are as wide as their spread: 0 plays one noise on both sides, 1 two
// unrelated noises (an interchannel correlation of 0), and between them the correlation is cos(spread * pi /
// 2), each side as loud as the other; a hat's metal stays common to both.
// Velocity scales every instrument's level and, where a low-pass opens at the onset (bass, chords, lead),
// how far it opens: a score makes a filter sweep by raising the velocities of successive notes.
//
// Each kind of sound is a plain struct of settings here and one overload of play in instruments.cpp;
// Sound holds any one of them, and which one it holds picks the voice. Which instrument uses which sound,
// and with what settings, is the instrument table's (instrument_table.h).
//
// Call order: renderNote (or playNote, which adds that into a track) for each note of an instrument, with its
// sound, in any order: each note is a voice of its own, so the result does not depend on the order, and the
// noise of a voice is seeded from the note itself (its instrument, beat and pitch). The mix renders each
// note whole in the block it starts in, so a note's sound is never cut at a block's edge. What is returned
// or given is the caller's; nothing is kept between calls.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "note_events.h"
#include "stereo_track.h"
#include "voice_parts.h"

namespace synth {

// The first sample of a beat: its time on the show clock, rounded to the nearest sample.
std::int64_t frameOfBeat(double beat);

// A round kick: a sine falling from startHz to endHz, most of the fall within sweepSeconds, held full for
// holdSeconds and then fading to -60 dB at decaySeconds, gently saturated; a short noise click marks the
// onset so that the kick still reads on small speakers.
struct KickSettings {
    double startHz = 180.0;
    double endHz = 47.0;
    double sweepSeconds = 0.035;
    double holdSeconds = 0.05;
    double decaySeconds = 0.42;
    double click = 0.3;  // the click's level against the body
};

// A clap: bursts of band-passed noise a few milliseconds apart, as several hands, then a short tail.
struct ClapSettings {
    double toneHz = 1250.0;
    int bursts = 3;
    double burstSpacingSeconds = 0.0105;
    double tailSeconds = 0.2;  // to -60 dB
    double spread = 0.0;       // how far the two sides' noises differ
};

// A hat: high-passed noise with a little of six inharmonic square partials for metal, then a low-pass
// with a Butterworth knee that keeps the hiss above 8 kHz soft. The defaults are a closed hat.
struct HatSettings {
    double decaySeconds = 0.06;  // to -60 dB
    double metal = 0.3;          // the partials' level against the noise
    double highPassHz = 5500.0;
    double lowPassHz = 9000.0;
    double spread = 0.0;  // how far the two sides' noises differ
};

// A shaker: band-passed noise that swells in and falls away.
struct ShakerSettings {
    double toneHz = 5200.0;
    double swellSeconds = 0.025;
    double decaySeconds = 0.09;  // to -60 dB after the swell
    double resonance = 0.45;
    double spread = 0.0;  // how far the two sides' noises differ
};

// A low-pass that opens at the onset: its cutoff jumps by openHz (times the note's velocity) and falls back
// to cutoffHz, reaching -60 dB of the jump at closeSeconds.
struct FilterSweep {
    double cutoffHz = 500.0;
    double openHz = 1000.0;
    double closeSeconds = 0.2;
    double resonance = 0.3;

    double cutoffAt(double seconds, double velocity) const;
};

// The house bass: a sine at the note for weight and a saw for the growl, through a swept low-pass. Its short
// attack and the mix's ducking keep it out of the kick's way.
struct BassSettings {
    AdsrSettings envelope{0.004, 0.25, 0.55, 0.06};
    FilterSweep filter{220.0, 1100.0, 0.12, 0.4};
    double saw = 0.45;  // the saw's level against the sine
};

// A chord stab, one voice per pitch of the chord: two saws detuned apart, each mostly on its own side,
// through low-passes that open at the onset; a chord is several notes at the same beat and each plays.
// crossfeed is the share of each saw that also plays on the other side: the less, the wider.
struct ChordSettings {
    AdsrSettings envelope{0.003, 0.45, 0.0, 0.12};
    FilterSweep filter{700.0, 2600.0, 0.35, 0.3};
    double detuneCents = 9.0;
    double crossfeed = 0.5;
};

// The pad: four saws spread in pitch and across the two sides, slow in and out, under a low-pass that drifts
// slowly so the sound breathes.
struct PadSettings {
    AdsrSettings envelope{0.9, 1.5, 0.8, 1.6};
    double cutoffHz = 1300.0;
    double driftHz = 500.0;        // how far the cutoff drifts
    double driftPerSecond = 0.13;  // how often
    double resonance = 0.15;
    double detuneCents = 13.0;  // of the outer saws
    // A note under this plays all four saws on both sides: the chord's root, low beneath it, stays in the
    // middle with the bass's, so the low end is mono where the pad plays alone.
    double centredBelowHz = 160.0;
};

// The hook: a pulse in the middle and a slightly detuned saw, low-passed with a small filter envelope, with
// vibrato that comes in after vibratoDelaySeconds. The saw plays sideCents higher on the right than on the
// left, so the hook stands in the middle with a shimmer to both sides.
struct LeadSettings {
    AdsrSettings envelope{0.006, 0.3, 0.65, 0.2};
    FilterSweep filter{1800.0, 1800.0, 0.25, 0.25};
    double pulseWidth = 0.38;
    double detuneCents = 7.0;
    double vibratoHz = 5.4;
    double vibratoCents = 16.0;
    double vibratoDelaySeconds = 0.22;
    double sideCents = 0.0;
};

// One of the sounds above, with its settings.
using Sound = std::variant<KickSettings, ClapSettings, HatSettings, ShakerSettings, BassSettings,
                           ChordSettings, PadSettings, LeadSettings>;

// One note's sound on its own, as a mix made in blocks holds it while the blocks pass over it: its frames
// from start (its first sample within the music) for as long as it sounds, cut off at the music's end.
struct NoteSound {
    std::int64_t start = 0;
    std::int64_t musicFrames = 0;  // the length of the music it is made for
    std::vector<float> left, right;

    std::size_t frames() const { return left.size(); }
    std::int64_t end() const { return start + std::int64_t(frames()); }
};

// The note played with the sound, for music musicFrames long.
NoteSound renderNote(Sound const& sound, NoteEvent const& note, std::size_t musicFrames);

// Adds one note, played with the sound, to the track; the part past the track's end is left out.
void playNote(Sound const& sound, NoteEvent const& note, StereoTrack& track);

}  // namespace synth
