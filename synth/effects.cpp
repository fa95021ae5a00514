/*
 * Runs the echo and the reverb that turn a send track into a wet one, and computes how deeply
 * certain notes duck the mix. Both effects are built from ring-buffer delay lines with one-pole
 * damping in their feedback, and keep their memory in a State, so consecutive blocks passed to one
 * object continue where the last ended. The whole-track functions make a fresh object and feed it
 * block by block. The ducking curve likewise remembers its place among the sorted dips, so its
 * reads have to move forward in time.
 */
#include "effects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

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
    // The coefficient is the share of the gap to the input closed each sample: for an input of 1,
    // a coefficient of 0.25 takes the state from 0 to 0.25, then to 0.4375.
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
    // Gives the value written one line length ago, or 0 until the line has filled once. The next
    // write replaces this same slot, so each sample must read before it writes.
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
    // With a gain of 0.6 an input of 1 comes out as -0.6 at once, 0.64 one line length later, then
    // 0.384. Using the same gain on the way in and out is what keeps all frequencies equally loud.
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

struct Echo::State {
    DelayLine left, right;
    Filter highPass;
    OnePole dampLeft, dampRight;
    float feedback;

    explicit State(DelaySettings const& settings)
        : left(std::size_t(std::lround(settings.beats * secondsPerBeat * sampleRate))),
          right(std::size_t(std::lround(settings.beats * secondsPerBeat * sampleRate))),
          highPass(FilterMode::highPass, settings.highPassHz, 0.0),
          dampLeft(settings.dampingHz),
          dampRight(settings.dampingHz),
          feedback(float(settings.feedback)) {}
};

Echo::Echo(DelaySettings const& settings) : state_(std::make_unique<State>(settings)) {}
Echo::~Echo() = default;

void Echo::process(StereoTrack const& send, StereoTrack& wet) {
    State& s = *state_;
    for (std::size_t frame = 0; frame < send.frames(); ++frame) {
        const float outLeft = s.left.read(), outRight = s.right.read();
        // The send enters on the left only and each echo crosses over, so the repeats ping-pong.
        const float input = s.highPass.next(0.5f * (send.left[frame] + send.right[frame]));
        // Both lines were read above, before either is written. With a feedback of 0.5 and damping
        // left out, a click of 1 comes back left at 1, right at 0.5 and left at 0.25, one delay
        // apart.
        s.left.write(input + s.feedback * s.dampRight.next(outRight));
        s.right.write(s.feedback * s.dampLeft.next(outLeft));
        wet.left[frame] = outLeft;
        wet.right[frame] = outRight;
    }
}

struct Reverb::State {
    static constexpr int lineCount = 8;
    std::vector<DelayLine> lines;
    std::vector<OnePole> damping;
    std::array<float, lineCount> gains{};
    DelayLine preDelay;
    AllPass diffuseFirst{142, 0.6f}, diffuseSecond{379, 0.6f};
    Filter highPass;

    explicit State(ReverbSettings const& settings)
        : preDelay(std::size_t(std::lround(settings.preDelaySeconds * sampleRate))),
          highPass(FilterMode::highPass, settings.highPassHz, 0.0) {
        // At a size of 1 no two lengths share a factor, so the lines' repeats rarely fall
        // together; scaling and rounding can change that.
        constexpr std::array<int, lineCount> baseLengths{1087, 1279, 1481, 1657, 1823, 2011, 2243, 2459};
        for (int index = 0; index < lineCount; ++index) {
            // The rounded length serves both the line and its gain, so the decay fits the delay
            // really used. A line lasting a tenth of the decay time gets about 0.501, and ten
            // passes leave 0.001.
            const double length = std::round(baseLengths[std::size_t(index)] * settings.size);
            lines.emplace_back(std::size_t(length));
            damping.emplace_back(settings.dampingHz);
            // Each pass through a line loses its share of 60 dB over the decay time.
            gains[std::size_t(index)] =
                float(std::pow(10.0, -3.0 * length / (settings.decaySeconds * sampleRate)));
        }
    }
};

Reverb::Reverb(ReverbSettings const& settings) : state_(std::make_unique<State>(settings)) {}
Reverb::~Reverb() = default;

void Reverb::process(StereoTrack const& send, StereoTrack& wet) {
    constexpr int lineCount = State::lineCount;
    State& s = *state_;
    std::array<float, lineCount> values{};
    for (std::size_t frame = 0; frame < send.frames(); ++frame) {
        const float delayed = s.preDelay.read();
        s.preDelay.write(s.highPass.next(0.5f * (send.left[frame] + send.right[frame])));
        const float input = s.diffuseSecond.next(s.diffuseFirst.next(delayed));
        for (int index = 0; index < lineCount; ++index) {
            values[std::size_t(index)] = s.lines[std::size_t(index)].read();
        }
        // Taken before the mixing below overwrites `values`.
        wet.left[frame] = 0.35f * (values[0] - values[2] + values[4] - values[6]);
        wet.right[frame] = 0.35f * (values[1] - values[3] + values[5] - values[7]);
        // The fast Hadamard transform: three butterfly stages, then 1/sqrt(8) keeps it lossless.
        for (int span = 1; span < lineCount; span *= 2) {
            // A lone 1 in one line becomes eight values of size 1, and the later scale of 0.35355
            // makes their squares add up to 1 again. So the decay is set by the line gains and the
            // damping, not by the mixing.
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
            // The damping sits inside the loop, so high frequencies lose more on each pass and
            // fade sooner than low ones.
            const float fed = s.damping[i].next(values[i] * 0.35355339f * s.gains[i]);
            s.lines[i].write(fed + ((index % 2 == 0) ? input : -input));
        }
    }
}

namespace {

// A whole track through a block stage, a stop looked at between blocks.
template <typename Stage>
StereoTrack wholeTrack(Stage& stage, StereoTrack const& send, std::stop_token const& stop) {
    // `wet` is as long as `send`, so a tail that would ring past its end is cut off; an empty send
    // gives an empty track.
    StereoTrack wet(send.frames()), sendBlock, wetBlock;
    for (std::size_t first = 0; first < send.frames(); first += bytes::stopCheckStride) {
        bytes::stopIfRequested(stop);
        const std::size_t count = std::min(bytes::stopCheckStride, send.frames() - first);
        sendBlock.left.assign(send.left.begin() + long(first), send.left.begin() + long(first + count));
        sendBlock.right.assign(send.right.begin() + long(first), send.right.begin() + long(first + count));
        wetBlock = StereoTrack(count);
        stage.process(sendBlock, wetBlock);
        std::copy(wetBlock.left.begin(), wetBlock.left.end(), wet.left.begin() + long(first));
        std::copy(wetBlock.right.begin(), wetBlock.right.end(), wet.right.begin() + long(first));
    }
    return wet;
}

}  // namespace

StereoTrack echo(StereoTrack const& send, DelaySettings const& settings) {
    return echo(send, settings, std::stop_token());
}

StereoTrack echo(StereoTrack const& send, DelaySettings const& settings, std::stop_token const& stop) {
    Echo stage(settings);
    return wholeTrack(stage, send, stop);
}

StereoTrack reverberate(StereoTrack const& send, ReverbSettings const& settings) {
    return reverberate(send, settings, std::stop_token());
}

StereoTrack reverberate(StereoTrack const& send, ReverbSettings const& settings,
                        std::stop_token const& stop) {
    Reverb stage(settings);
    return wholeTrack(stage, send, stop);
}

DuckingCurve::DuckingCurve(NoteList const& notes, SidechainSettings const& settings)
    : attack_(std::int64_t(std::lround(settings.attackSeconds * sampleRate))),
      release_(std::int64_t(std::lround(settings.releaseSeconds * sampleRate))) {
    for (NoteEvent const& note : notes) {
        if (instruments[note.instrument].ducksTheMix) {
            dips_.push_back({frameOfBeat(note.beat), note.velocity});
        }
    }
    // Every dip spans the same frames about its onset: in order of onset, they also start and end in order.
    std::stable_sort(dips_.begin(), dips_.end(),
                     [](Dip const& a, Dip const& b) { return a.onset < b.onset; });
}

void DuckingCurve::read(std::int64_t firstFrame, std::vector<float>& curve) {
    std::fill(curve.begin(), curve.end(), 0.0f);
    const std::int64_t endFrame = firstFrame + std::int64_t(curve.size());
    // With a release of 200 frames a dip at 1000 is over at 1200, so a read from 1200 on skips it
    // for good. A dip still in its release stays for the next read.
    while (next_ < dips_.size() && dips_[next_].onset + release_ <= firstFrame) {
        ++next_;
    }
    for (std::size_t index = next_; index < dips_.size(); ++index) {
        const std::int64_t onset = dips_[index].onset;
        // Later dips start no earlier, so none of them reaches this block either.
        if (onset - attack_ >= endFrame) {
            break;
        }
        const std::int64_t first = std::max<std::int64_t>({onset - attack_, firstFrame, 0});
        const std::int64_t end = std::min<std::int64_t>(onset + release_, endFrame);
        for (std::int64_t frame = first; frame < end; ++frame) {
            const double since = double(frame - onset);
            // A straight rise to 1 at the onset, then half a cosine down to 0: a quarter of the
            // attack before the onset gives 0.75, halfway through the release 0.5. A release of 0
            // never divides, as the loop then ends at the onset.
            const double shape = since < 0.0 ? 1.0 + since / double(std::max<std::int64_t>(attack_, 1))
                                             : 0.5 + 0.5 * std::cos(pi * since / double(release_));
            float& value = curve[std::size_t(frame - firstFrame)];
            // Where dips overlap, the deeper one counts; they do not add up.
            value = std::max(value, float(dips_[index].velocity * shape));
        }
    }
}

std::vector<float> duckingCurve(NoteList const& notes, std::size_t frames,
                                SidechainSettings const& settings) {
    return duckingCurve(notes, frames, settings, std::stop_token());
}

std::vector<float> duckingCurve(NoteList const& notes, std::size_t frames, SidechainSettings const& settings,
                                std::stop_token const& stop) {
    // The one look at the stop: the curve is then computed in a single read from frame 0.
    bytes::stopIfRequested(stop);
    DuckingCurve curve(notes, settings);
    std::vector<float> ducking(frames, 0.0f);
    curve.read(0, ducking);
    return ducking;
}

}  // namespace synth
