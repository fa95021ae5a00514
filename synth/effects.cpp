#include "effects.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "instrument_table.h"
#include "instruments.h"
#include "stop_request.h"
#include "voice_parts.h"

namespace synth {

namespace {

constexpr double pi = 3.14159265358979323846;

// A one-pole low-pass, the gentlest damping for a feedback loop.
class OnePole {
  public:
    explicit OnePole(double hz) : coefficient_(1.0 - std::exp(-2.0 * pi * hz / sampleRate)) {}
    float next(float input) {
        state_ += coefficient_ * (input - state_);
        return float(state_);
    }

  private:
    double coefficient_;
    double state_ = 0.0;
};

// A delay line of fixed length over a ring buffer.
class DelayLine {
  public:
    explicit DelayLine(std::size_t length) : buffer_(std::max<std::size_t>(length, 1), 0.0f) {}
    float read() const { return buffer_[position_]; }
    void write(float value) {
        buffer_[position_] = value;
        position_ = position_ + 1 == buffer_.size() ? 0 : position_ + 1;
    }

  private:
    std::vector<float> buffer_;
    std::size_t position_ = 0;
};

// A Schroeder all-pass: spreads a click into a short burst without colouring it.
class AllPass {
  public:
    AllPass(std::size_t length, float gain) : line_(length), gain_(gain) {}
    float next(float input) {
        const float delayed = line_.read();
        const float fed = input + gain_ * delayed;
        line_.write(fed);
        return delayed - gain_ * fed;
    }

  private:
    DelayLine line_;
    float gain_;
};

}  // namespace

StereoTrack echo(StereoTrack const& send, DelaySettings const& settings) {
    return echo(send, settings, std::stop_token());
}

StereoTrack echo(StereoTrack const& send, DelaySettings const& settings, std::stop_token const& stop) {
    const std::size_t frames = send.frames();
    StereoTrack wet(frames);
    const auto length = std::size_t(std::lround(settings.beats * secondsPerBeat * sampleRate));
    DelayLine left(length), right(length);
    Filter highPass(FilterMode::highPass, settings.highPassHz, 0.0);
    OnePole dampLeft(settings.dampingHz), dampRight(settings.dampingHz);
    const auto feedback = float(settings.feedback);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        bytes::stopIfRequestedAt(stop, frame);
        const float outLeft = left.read(), outRight = right.read();
        // The send enters on the left only and each echo crosses over, so the repeats ping-pong.
        const float input = highPass.next(0.5f * (send.left[frame] + send.right[frame]));
        left.write(input + feedback * dampRight.next(outRight));
        right.write(feedback * dampLeft.next(outLeft));
        wet.left[frame] = outLeft;
        wet.right[frame] = outRight;
    }
    return wet;
}

StereoTrack reverberate(StereoTrack const& send, ReverbSettings const& settings) {
    return reverberate(send, settings, std::stop_token());
}

StereoTrack reverberate(StereoTrack const& send, ReverbSettings const& settings,
                        std::stop_token const& stop) {
    constexpr int lineCount = 8;
    constexpr std::array<int, lineCount> baseLengths{1087, 1279, 1481, 1657, 1823, 2011, 2243, 2459};
    const std::size_t frames = send.frames();
    StereoTrack wet(frames);
    std::vector<DelayLine> lines;
    std::vector<OnePole> damping;
    std::array<float, lineCount> gains{};
    for (int index = 0; index < lineCount; ++index) {
        const double length = std::round(baseLengths[std::size_t(index)] * settings.size);
        lines.emplace_back(std::size_t(length));
        damping.emplace_back(settings.dampingHz);
        // Each pass through a line loses its share of 60 dB over the decay time.
        gains[std::size_t(index)] =
            float(std::pow(10.0, -3.0 * length / (settings.decaySeconds * sampleRate)));
    }
    DelayLine preDelay(std::size_t(std::lround(settings.preDelaySeconds * sampleRate)));
    AllPass diffuseFirst(142, 0.6f), diffuseSecond(379, 0.6f);
    Filter highPass(FilterMode::highPass, settings.highPassHz, 0.0);
    std::array<float, lineCount> values{};
    for (std::size_t frame = 0; frame < frames; ++frame) {
        bytes::stopIfRequestedAt(stop, frame);
        const float delayed = preDelay.read();
        preDelay.write(highPass.next(0.5f * (send.left[frame] + send.right[frame])));
        const float input = diffuseSecond.next(diffuseFirst.next(delayed));
        for (int index = 0; index < lineCount; ++index) {
            values[std::size_t(index)] = lines[std::size_t(index)].read();
        }
        wet.left[frame] = 0.35f * (values[0] - values[2] + values[4] - values[6]);
        wet.right[frame] = 0.35f * (values[1] - values[3] + values[5] - values[7]);
        // The fast Hadamard transform: three butterfly stages, then 1/sqrt(8) keeps it lossless.
        for (int span = 1; span < lineCount; span *= 2) {
            for (int start = 0; start < lineCount; start += 2 * span) {
                for (int index = start; index < start + span; ++index) {
                    const float a = values[std::size_t(index)], b = values[std::size_t(index + span)];
                    values[std::size_t(index)] = a + b;
                    values[std::size_t(index + span)] = a - b;
                }
            }
        }
        for (int index = 0; index < lineCount; ++index) {
            const auto i = std::size_t(index);
            const float fed = damping[i].next(values[i] * 0.35355339f * gains[i]);
            lines[i].write(fed + ((index % 2 == 0) ? input : -input));
        }
    }
    return wet;
}

std::vector<float> duckingCurve(NoteList const& notes, std::size_t frames,
                                SidechainSettings const& settings) {
    return duckingCurve(notes, frames, settings, std::stop_token());
}

std::vector<float> duckingCurve(NoteList const& notes, std::size_t frames, SidechainSettings const& settings,
                                std::stop_token const& stop) {
    std::vector<float> ducking(frames, 0.0f);
    const auto attack = std::int64_t(std::lround(settings.attackSeconds * sampleRate));
    const auto release = std::int64_t(std::lround(settings.releaseSeconds * sampleRate));
    for (NoteEvent const& note : notes) {
        bytes::stopIfRequested(stop);
        if (!instruments[note.instrument].ducksTheMix) {
            continue;
        }
        const std::int64_t onset = frameOfBeat(note.beat);
        const std::int64_t first = std::max<std::int64_t>(onset - attack, 0);
        const std::int64_t end = std::min<std::int64_t>(onset + release, std::int64_t(frames));
        for (std::int64_t frame = first; frame < end; ++frame) {
            const double since = double(frame - onset);
            const double shape = since < 0.0 ? 1.0 + since / double(std::max<std::int64_t>(attack, 1))
                                             : 0.5 + 0.5 * std::cos(pi * since / double(release));
            float& value = ducking[std::size_t(frame)];
            value = std::max(value, float(note.velocity * shape));
        }
    }
    return ducking;
}

}  // namespace synth
