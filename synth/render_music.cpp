#include "render_music.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <thread>

#include "stop_request.h"

namespace {

// Adds gain times the source into the destination, left and right apart, each frame ducked by
// duck times the curve.
void addInto(synth::StereoTrack& destination, synth::StereoTrack const& source, float leftGain,
             float rightGain, float duck, std::vector<float> const& ducking, std::stop_token const& stop) {
    for (std::size_t frame = 0; frame < destination.frames(); ++frame) {
        bytes::stopIfRequestedAt(stop, frame);
        const float gain = 1.0f - duck * ducking[frame];
        destination.left[frame] += leftGain * gain * source.left[frame];
        destination.right[frame] += rightGain * gain * source.right[frame];
    }
}

// One instrument's notes, the even-numbered ones on this thread and the odd-numbered ones on a second,
// each into a track of its own, summed in one fixed order: the same bytes on any number of cores, in about
// half the time on two. A stop is looked at before each note (a few milliseconds of work at most); the
// second thread only leaves off, and this one throws once both are done.
synth::StereoTrack playInstrument(synth::Sound const& sound, std::vector<NoteEvent const*> const& notes,
                                  std::size_t frames, std::stop_token const& stop) {
    bytes::stopIfRequested(stop);
    synth::StereoTrack even(frames), odd(frames);
    {
        std::jthread second([&] {
            for (std::size_t note = 1; note < notes.size() && !stop.stop_requested(); note += 2) {
                synth::playNote(sound, *notes[note], odd);
            }
        });
        for (std::size_t note = 0; note < notes.size() && !stop.stop_requested(); note += 2) {
            synth::playNote(sound, *notes[note], even);
        }
    }
    for (std::size_t frame = 0; frame < frames; ++frame) {
        bytes::stopIfRequestedAt(stop, frame);
        even.left[frame] += odd.left[frame];
        even.right[frame] += odd.right[frame];
    }
    return even;
}

}  // namespace

std::vector<float> renderMusic(NoteList const& notes, double seconds, MixSettings const& settings) {
    return renderMusic(notes, seconds, settings, std::stop_token());
}

std::vector<float> renderMusic(NoteList const& notes, double seconds, MixSettings const& settings,
                               std::stop_token const& stop) {
    std::vector<std::vector<NoteEvent const*>> notesOf(synth::instrumentCount);
    for (NoteEvent const& note : notes) {
        if (note.instrument >= synth::instrumentCount) {
            throw std::invalid_argument("no instrument number " + std::to_string(note.instrument));
        }
        notesOf[note.instrument].push_back(&note);
    }
    const auto frames = std::size_t(std::max<long long>(std::llround(seconds * synth::sampleRate), 0));
    bytes::stopIfRequested(stop);
    const std::vector<float> ducking = synth::duckingCurve(notes, frames, settings.sidechain, stop);
    synth::StereoTrack dry(frames), delaySend(frames), reverbSend(frames), played;
    for (std::size_t index = 0; index < synth::instrumentCount; ++index) {
        if (notesOf[index].empty()) {
            continue;
        }
        played = playInstrument(settings.sounds[index], notesOf[index], frames, stop);
        synth::ChannelSettings const& channel = settings.channels[index];
        const float pan = synth::instruments[index].centred ? 0.0f : std::clamp(channel.pan, -1.0f, 1.0f);
        const float left = channel.level * std::min(1.0f, 1.0f - pan);
        const float right = channel.level * std::min(1.0f, 1.0f + pan);
        addInto(dry, played, left, right, channel.duck, ducking, stop);
        if (channel.delaySend > 0.0f) {
            addInto(delaySend, played, left * channel.delaySend, right * channel.delaySend, channel.duck,
                    ducking, stop);
        }
        if (channel.reverbSend > 0.0f) {
            addInto(reverbSend, played, left * channel.reverbSend, right * channel.reverbSend, channel.duck,
                    ducking, stop);
        }
    }
    played = {};
    const synth::StereoTrack echoes = synth::echo(delaySend, settings.delay, stop);
    addInto(dry, echoes, settings.delayReturn, settings.delayReturn, settings.returnDuck, ducking, stop);
    const synth::StereoTrack room = synth::reverberate(reverbSend, settings.reverb, stop);
    addInto(dry, room, settings.reverbReturn, settings.reverbReturn, settings.returnDuck, ducking, stop);
    synth::centreLowEnd(dry, settings.lowEnd, stop);
    synth::limit(dry, settings.limiter, stop);
    return synth::interleaved(dry);
}
