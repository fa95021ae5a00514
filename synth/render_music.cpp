#include "render_music.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

// Adds gain times the source into the destination, left and right apart, each frame ducked by
// duck times the curve.
void addInto(synth::StereoTrack& destination, synth::StereoTrack const& source, float leftGain,
             float rightGain, float duck, std::vector<float> const& ducking) {
    for (std::size_t frame = 0; frame < destination.frames(); ++frame) {
        const float gain = 1.0f - duck * ducking[frame];
        destination.left[frame] += leftGain * gain * source.left[frame];
        destination.right[frame] += rightGain * gain * source.right[frame];
    }
}

// One instrument's notes, the even-numbered ones on this thread and the odd-numbered ones on a second,
// each into a track of its own, summed in one fixed order: the same bytes on any number of cores, in about
// half the time on two.
synth::StereoTrack playInstrument(synth::Sound const& sound, std::vector<NoteEvent const*> const& notes,
                                  std::size_t frames) {
    synth::StereoTrack even(frames), odd(frames);
    {
        std::jthread second([&] {
            for (std::size_t note = 1; note < notes.size(); note += 2) {
                synth::playNote(sound, *notes[note], odd);
            }
        });
        for (std::size_t note = 0; note < notes.size(); note += 2) {
            synth::playNote(sound, *notes[note], even);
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
    std::vector<std::vector<NoteEvent const*>> notesOf(synth::instrumentCount);
    for (NoteEvent const& note : notes) {
        if (note.instrument >= synth::instrumentCount) {
            throw std::invalid_argument("no instrument number " + std::to_string(note.instrument));
        }
        notesOf[note.instrument].push_back(&note);
    }
    const auto frames = std::size_t(std::max<long long>(std::llround(seconds * synth::sampleRate), 0));
    const std::vector<float> ducking = synth::duckingCurve(notes, frames, settings.sidechain);
    synth::StereoTrack dry(frames), delaySend(frames), reverbSend(frames), played;
    for (std::size_t index = 0; index < synth::instrumentCount; ++index) {
        if (notesOf[index].empty()) {
            continue;
        }
        played = playInstrument(settings.sounds[index], notesOf[index], frames);
        synth::ChannelSettings const& channel = settings.channels[index];
        const float pan = synth::instruments[index].centred ? 0.0f : std::clamp(channel.pan, -1.0f, 1.0f);
        const float left = channel.level * std::min(1.0f, 1.0f - pan);
        const float right = channel.level * std::min(1.0f, 1.0f + pan);
        addInto(dry, played, left, right, channel.duck, ducking);
        if (channel.delaySend > 0.0f) {
            addInto(delaySend, played, left * channel.delaySend, right * channel.delaySend, channel.duck,
                    ducking);
        }
        if (channel.reverbSend > 0.0f) {
            addInto(reverbSend, played, left * channel.reverbSend, right * channel.reverbSend, channel.duck,
                    ducking);
        }
    }
    played = {};
    const synth::StereoTrack echoes = synth::echo(delaySend, settings.delay);
    addInto(dry, echoes, settings.delayReturn, settings.delayReturn, settings.returnDuck, ducking);
    const synth::StereoTrack room = synth::reverberate(reverbSend, settings.reverb);
    addInto(dry, room, settings.reverbReturn, settings.reverbReturn, settings.returnDuck, ducking);
    synth::centreLowEnd(dry, settings.lowEnd);
    synth::limit(dry, settings.limiter);
    return synth::interleaved(dry);
}
