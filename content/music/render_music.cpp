/*
 * Turns a note list into one finished stereo buffer. The notes are sorted by instrument; each
 * instrument is then played into a track of its own and added to the dry mix and, where its
 * channel asks for it, to the delay and reverb sends. One ducking curve, worked out beforehand,
 * shapes these additions and the effect returns. The echo and the reverb run after the last
 * instrument because they need the complete sends, and the master steps then work on the summed
 * dry track.
 */
#include "render_music.h"

#include <algorithm>
#include <cmath>
#include <thread>

ChannelSettings const& MixSettings::channel(synth::Instrument instrument) const {
    using synth::Instrument;
    // There is no default case: lead breaks out to the final return, which also gives the function
    // a result for a value outside the list.
    switch (instrument) {
        case Instrument::kick:
            return kick;
        case Instrument::clap:
            return clap;
        case Instrument::closedHat:
            return closedHat;
        case Instrument::openHat:
            return openHat;
        case Instrument::shaker:
            return shaker;
        case Instrument::bass:
            return bass;
        case Instrument::chords:
            return chords;
        case Instrument::pad:
            return pad;
        case Instrument::lead:
            break;
    }
    return lead;
}

namespace {

// Adds gain times the source into the destination, left and right apart, each frame ducked by
// duck times the curve.
void addInto(synth::StereoTrack& destination, synth::StereoTrack const& source, float leftGain,
             float rightGain, float duck, std::vector<float> const& ducking) {
    // The destination sets the length, so the source and the curve must hold at least as many
    // frames.
    for (std::size_t frame = 0; frame < destination.frames(); ++frame) {
        // With duck 0.85 and the curve at 1 the gain is 0.15; with the curve at 0 it is 1, the
        // full level.
        const float gain = 1.0f - duck * ducking[frame];
        destination.left[frame] += leftGain * gain * source.left[frame];
        destination.right[frame] += rightGain * gain * source.right[frame];
    }
}

// One instrument's notes, the even-numbered ones on this thread and the odd-numbered ones on a second,
// each into a track of its own, summed in one fixed order: the same bytes on any number of cores, in about
// half the time on two.
synth::StereoTrack playInstrument(synth::Instrument instrument, std::vector<NoteEvent const*> const& notes,
                                  synth::SoundSettings const& sound, std::size_t frames) {
    synth::StereoTrack even(frames), odd(frames);
    {
        // The jthread joins at the end of this block, so the odd track is complete before the sum
        // below reads it.
        std::jthread second([&] {
            for (std::size_t note = 1; note < notes.size(); note += 2) {
                synth::playNote(instrument, *notes[note], sound, odd);
            }
        });
        for (std::size_t note = 0; note < notes.size(); note += 2) {
            synth::playNote(instrument, *notes[note], sound, even);
        }
    }
    for (std::size_t frame = 0; frame < frames; ++frame) {
        even.left[frame] += odd.left[frame];
        even.right[frame] += odd.right[frame];
    }
    return even;
}

}  // namespace

std::vector<float> renderMusic(NoteList const& notes, double seconds, MixSettings const& settings) {
    using synth::Instrument;
    // Holds pointers into the caller's notes, which stay valid because the list is not changed
    // during the call.
    std::vector<std::vector<NoteEvent const*>> notesOf(synth::instrumentCount);
    for (NoteEvent const& note : notes) {
        notesOf[std::size_t(synth::instrumentNamed(note.instrument))].push_back(&note);
    }
    // A negative duration gives zero frames instead of wrapping round to a huge unsigned count.
    const auto frames = std::size_t(std::max<long long>(std::llround(seconds * synth::sampleRate), 0));
    const std::vector<float> ducking = synth::kickDucking(notes, frames, settings.sidechain);
    synth::StereoTrack dry(frames), delaySend(frames), reverbSend(frames), played;
    for (int index = 0; index < synth::instrumentCount; ++index) {
        const auto instrument = Instrument(index);
        if (notesOf[std::size_t(index)].empty()) {
            continue;
        }
        played = playInstrument(instrument, notesOf[std::size_t(index)], settings.sound, frames);
        ChannelSettings const& channel = settings.channel(instrument);
        const bool centred = instrument == Instrument::kick || instrument == Instrument::bass;
        const float pan = centred ? 0.0f : std::clamp(channel.pan, -1.0f, 1.0f);
        // Panning only lowers the far side. With level 0.6 and pan 0.25, left is 0.6 * 0.75 = 0.45
        // and right stays at 0.6.
        const float left = channel.level * std::min(1.0f, 1.0f - pan);
        const float right = channel.level * std::min(1.0f, 1.0f + pan);
        addInto(dry, played, left, right, channel.duck, ducking);
        if (channel.delaySend > 0.0f) {
            // The sends start from left and right, so they follow the channel's level and pan as
            // well as its ducking.
            addInto(delaySend, played, left * channel.delaySend, right * channel.delaySend, channel.duck,
                    ducking);
        }
        if (channel.reverbSend > 0.0f) {
            addInto(reverbSend, played, left * channel.reverbSend, right * channel.reverbSend, channel.duck,
                    ducking);
        }
    }
    // The last instrument's track is already mixed in, so it is dropped before the effects make
    // tracks of their own.
    played = {};
    const synth::StereoTrack echoes = synth::echo(delaySend, settings.delay);
    addInto(dry, echoes, settings.delayReturn, settings.delayReturn, settings.returnDuck, ducking);
    const synth::StereoTrack room = synth::reverberate(reverbSend, settings.reverb);
    addInto(dry, room, settings.reverbReturn, settings.reverbReturn, settings.returnDuck, ducking);
    synth::centreLowEnd(dry, settings.lowEnd);
    // The limiter comes last because centring the low end can change the peaks it has to hold.
    synth::limit(dry, settings.limiter);
    return synth::interleaved(dry);
}
