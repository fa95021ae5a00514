#include "render_music.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>

#include "stop_request.h"

namespace {

constexpr std::size_t noteThreads = 4;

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

// The first frame a note sounds in, within the music.
std::int64_t startOf(NoteEvent const& note, std::int64_t frames) {
    return std::clamp<std::int64_t>(synth::frameOfBeat(note.beat), 0, frames);
}

}  // namespace

namespace synth {

// The mix before the master bus's limiter. Each note is rendered whole (a few seconds of sound at most) in
// the block it starts in and kept until the blocks have passed its end. Within an instrument the even- and
// odd-numbered notes are summed into tracks of their own, each in the notes' order, and then the two
// together, as the whole-track mix always did, so every frame sees the same additions in the same order.
// The new notes of a block are rendered on noteThreads threads, each note into its own buffer, which changes
// no byte: mastering renders the music four to five times, and the notes are most of that work.
class MusicRender::Mix : public StereoSource {
  public:
    Mix(NoteList const& notes, std::size_t frames, MixSettings const& settings, std::stop_token const& stop)
        : settings_(settings),
          stop_(stop),
          frames_(std::int64_t(frames)),
          ducking_(notes, settings.sidechain),
          echo_(settings.delay),
          reverb_(settings.reverb),
          lowEnd_(settings.lowEnd),
          instruments_(instrumentCount) {
        for (NoteEvent const& note : notes) {
            instruments_[note.instrument].notes.push_back(&note);
        }
        for (Instrument& instrument : instruments_) {
            instrument.order.resize(instrument.notes.size());
            for (std::size_t index = 0; index < instrument.order.size(); ++index) {
                instrument.order[index] = index;
            }
            std::stable_sort(
                instrument.order.begin(), instrument.order.end(), [&](std::size_t a, std::size_t b) {
                    return startOf(*instrument.notes[a], frames_) < startOf(*instrument.notes[b], frames_);
                });
        }
    }

    void read(StereoTrack& block) override {
        bytes::stopIfRequested(stop_);
        const std::size_t count = block.frames();
        const std::int64_t end = position_ + std::int64_t(count);
        startNotes(end);
        curve_.resize(count);
        ducking_.read(position_, curve_);
        StereoTrack& dry = block;
        std::fill(dry.left.begin(), dry.left.end(), 0.0f);
        std::fill(dry.right.begin(), dry.right.end(), 0.0f);
        StereoTrack delaySend(count), reverbSend(count), odd(count), played(count);
        for (std::size_t index = 0; index < instrumentCount; ++index) {
            Instrument& instrument = instruments_[index];
            if (instrument.notes.empty()) {
                continue;
            }
            played = StereoTrack(count);
            odd = StereoTrack(count);
            for (auto const& [number, sound] : instrument.sounding) {
                addNote(number % 2 == 0 ? played : odd, sound);
            }
            for (std::size_t frame = 0; frame < count; ++frame) {
                played.left[frame] += odd.left[frame];
                played.right[frame] += odd.right[frame];
            }
            ChannelSettings const& channel = settings_.channels[index];
            const float pan = synth::instruments[index].centred ? 0.0f : std::clamp(channel.pan, -1.0f, 1.0f);
            const float left = channel.level * std::min(1.0f, 1.0f - pan);
            const float right = channel.level * std::min(1.0f, 1.0f + pan);
            addInto(dry, played, left, right, channel.duck, curve_);
            if (channel.delaySend > 0.0f) {
                addInto(delaySend, played, left * channel.delaySend, right * channel.delaySend, channel.duck,
                        curve_);
            }
            if (channel.reverbSend > 0.0f) {
                addInto(reverbSend, played, left * channel.reverbSend, right * channel.reverbSend,
                        channel.duck, curve_);
            }
            std::erase_if(instrument.sounding, [&](auto const& entry) { return entry.second.end() <= end; });
        }
        StereoTrack& wet = odd;
        echo_.process(delaySend, wet);
        addInto(dry, wet, settings_.delayReturn, settings_.delayReturn, settings_.returnDuck, curve_);
        reverb_.process(reverbSend, wet);
        addInto(dry, wet, settings_.reverbReturn, settings_.reverbReturn, settings_.returnDuck, curve_);
        lowEnd_.process(dry);
        position_ = end;
    }

  private:
    struct Instrument {
        std::vector<NoteEvent const*> notes;        // in the score's order
        std::vector<std::size_t> order;             // the notes' numbers in order of their first frames
        std::size_t next = 0;                       // in order: the first note not rendered yet
        std::map<std::size_t, NoteSound> sounding;  // by number: the notes the next block may hear
    };

    void addNote(StereoTrack& track, NoteSound const& sound) const {
        const std::int64_t first = std::max(sound.start, position_);
        const std::int64_t last = std::min(sound.end(), position_ + std::int64_t(track.frames()));
        for (std::int64_t frame = first; frame < last; ++frame) {
            track.left[std::size_t(frame - position_)] += sound.left[std::size_t(frame - sound.start)];
            track.right[std::size_t(frame - position_)] += sound.right[std::size_t(frame - sound.start)];
        }
    }

    // Renders the notes that start before `end`. A stop is looked at before each note (a few milliseconds
    // of work at most); the helper threads only leave off, and this one throws once all are done.
    void startNotes(std::int64_t end) {
        struct Job {
            std::size_t instrument, number;
            NoteSound sound;
        };
        std::vector<Job> jobs;
        for (std::size_t index = 0; index < instrumentCount; ++index) {
            Instrument& instrument = instruments_[index];
            while (instrument.next < instrument.order.size() &&
                   startOf(*instrument.notes[instrument.order[instrument.next]], frames_) < end) {
                jobs.push_back({index, instrument.order[instrument.next++], {}});
            }
        }
        // Each thread takes the next note not yet taken, so a long pad does not hold the others up.
        std::atomic<std::size_t> taken{0};
        auto render = [&] {
            for (std::size_t job = taken++; job < jobs.size() && !stop_.stop_requested(); job = taken++) {
                Job& made = jobs[job];
                made.sound =
                    renderNote(settings_.sounds[made.instrument],
                               *instruments_[made.instrument].notes[made.number], std::size_t(frames_));
            }
        };
        {
            std::vector<std::jthread> helpers;
            for (std::size_t helper = 1; helper < std::min(noteThreads, jobs.size()); ++helper) {
                helpers.emplace_back(render);
            }
            render();
        }
        bytes::stopIfRequested(stop_);
        for (Job& job : jobs) {
            if (job.sound.frames() > 0) {
                instruments_[job.instrument].sounding.emplace(job.number, std::move(job.sound));
            }
        }
    }

    MixSettings const& settings_;
    std::stop_token stop_;
    std::int64_t frames_;
    std::int64_t position_ = 0;
    DuckingCurve ducking_;
    Echo echo_;
    Reverb reverb_;
    LowEndCentre lowEnd_;
    std::vector<Instrument> instruments_;
    std::vector<float> curve_;
};

MusicRender::MusicRender(NoteList const& notes, double seconds, MixSettings const& settings,
                         std::stop_token const& stop)
    : settings_(settings), frames_(musicFrames(seconds)) {
    for (NoteEvent const& note : notes) {
        if (note.instrument >= instrumentCount) {
            throw std::invalid_argument("no instrument number " + std::to_string(note.instrument));
        }
    }
    mix_ = std::make_unique<Mix>(notes, frames_, settings_, stop);
    limiter_ = std::make_unique<Limiter>(*mix_, frames_, settings_.limiter);
}

MusicRender::~MusicRender() = default;

void MusicRender::read(StereoTrack& block) {
    limiter_->read(block);
}

std::size_t musicFrames(double seconds) {
    return std::size_t(std::max<long long>(std::llround(seconds * sampleRate), 0));
}

}  // namespace synth

std::vector<float> renderMusic(NoteList const& notes, double seconds, MixSettings const& settings) {
    return renderMusic(notes, seconds, settings, std::stop_token());
}

std::vector<float> renderMusic(NoteList const& notes, double seconds, MixSettings const& settings,
                               std::stop_token const& stop) {
    synth::MusicRender music(notes, seconds, settings, stop);
    const std::size_t frames = music.frames();
    std::vector<float> samples(2 * frames);
    synth::StereoTrack block;
    for (std::size_t first = 0; first < frames; first += synth::blockFrames) {
        block = synth::StereoTrack(std::min(synth::blockFrames, frames - first));
        music.read(block);
        for (std::size_t frame = 0; frame < block.frames(); ++frame) {
            samples[2 * (first + frame)] = block.left[frame];
            samples[2 * (first + frame) + 1] = block.right[frame];
        }
    }
    bytes::stopIfRequested(stop);
    return samples;
}
