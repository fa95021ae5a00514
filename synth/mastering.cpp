#include "mastering.h"

#include <ebur128.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <memory>
#include <stdexcept>
#include <utility>

#include "stop_request.h"
#include "voice_parts.h"

namespace synth {

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr int interpolationTaps = 16;  // neighbours of each interpolated point, half on either side
constexpr int interpolatedPhases = 3;  // a quarter, a half and three quarters between two samples

// Hann-windowed sinc weights for the points between samples; each row sums to one.
std::array<std::array<float, interpolationTaps>, interpolatedPhases> interpolationWeights() {
    std::array<std::array<float, interpolationTaps>, interpolatedPhases> weights{};
    for (int phase = 0; phase < interpolatedPhases; ++phase) {
        const double fraction = (phase + 1) / 4.0;
        double sum = 0.0;
        for (int tap = 0; tap < interpolationTaps; ++tap) {
            const double x =
                tap - (interpolationTaps / 2 - 1) - fraction;  // taps at -7 .. +8 around the point
            const double window = 0.5 + 0.5 * std::cos(pi * x / (interpolationTaps / 2 + 1));
            const double value = std::sin(pi * x) / (pi * x) * window;
            weights[std::size_t(phase)][std::size_t(tap)] = float(value);
            sum += value;
        }
        for (float& weight : weights[std::size_t(phase)]) {
            weight = float(weight / sum);
        }
    }
    return weights;
}

// How far the interpolation can reach above the samples it reads: the largest sum of a row's magnitudes.
float interpolationReach(
    std::array<std::array<float, interpolationTaps>, interpolatedPhases> const& weights) {
    float reach = 0.0f;
    for (auto const& row : weights) {
        float sum = 0.0f;
        for (float weight : row) {
            sum += std::abs(weight);
        }
        reach = std::max(reach, sum);
    }
    return reach;
}

}  // namespace

// The limiter's whole-track arithmetic done frame by frame as the frames arrive, in the same order: each
// frame's peak (with the interpolated points after it, where they can exceed the ceiling: interpolating
// costs 48 products a point, so it is skipped where the loudest sample in reach, taken per block of 16,
// times the reach stays under the ceiling), the gain it needs, the running minimum over the window ahead
// recovering at the release rate, and that held gain averaged over the window. The rings hold the frames
// from a little before the one given out to the furthest one read ahead.
struct Limiter::State {
    static constexpr std::size_t loudestBlock = interpolationTaps;
    StereoSource& input;
    std::int64_t frames;
    std::int64_t window;
    double ceiling;
    double recovery;
    std::size_t mask;  // the rings' length less one, a power of two
    std::array<std::vector<float>, 2> samples;
    std::array<std::vector<float>, 2> blockLoudest;  // a value per block of 16 frames, one ring slot each
    std::vector<float> peaks, needed, held;
    std::deque<std::int64_t> candidates;
    std::int64_t inputEnd = 0, peaksEnd = 0, heldStep = 0, outputAt = 0;
    double released = 1.0;
    double sum = 0.0;
    float firstHeld = 1.0f;
    StereoTrack chunk;

    State(StereoSource& source, std::size_t length, LimiterSettings const& settings)
        : input(source),
          frames(std::int64_t(length)),
          window(std::max<long>(std::lround(settings.lookAheadSeconds * sampleRate), 1)),
          ceiling(std::pow(10.0, (settings.ceilingDb - settings.marginDb) / 20.0)),
          recovery(1.0 - std::exp(std::log(0.001) / (settings.releaseSeconds * sampleRate))) {
        std::size_t ring = 1;
        while (ring < std::size_t(window) + blockFrames + 4 * loudestBlock) {
            ring *= 2;
        }
        ring *= 2;
        mask = ring - 1;
        for (int channel = 0; channel < 2; ++channel) {
            samples[std::size_t(channel)].assign(ring, 0.0f);
            blockLoudest[std::size_t(channel)].assign(ring / loudestBlock, 0.0f);
        }
        peaks.assign(ring, 0.0f);
        needed.assign(ring, 0.0f);
        held.assign(ring, 0.0f);
    }

    float sample(int channel, std::int64_t at) const {
        return samples[std::size_t(channel)][std::size_t(at) & mask];
    }
    float loudest(int channel, std::int64_t block) const {
        return blockLoudest[std::size_t(channel)][std::size_t(block) & (mask / loudestBlock)];
    }

    // Reads on until the input holds frame `last` (or the music ends).
    void readInputTo(std::int64_t last) {
        while (inputEnd <= last && inputEnd < frames) {
            const auto count =
                std::size_t(std::min<std::int64_t>(std::int64_t(blockFrames), frames - inputEnd));
            chunk = StereoTrack(count);
            input.read(chunk);
            for (std::size_t index = 0; index < count; ++index) {
                const std::int64_t at = inputEnd + std::int64_t(index);
                const std::size_t block =
                    std::size_t(at / std::int64_t(loudestBlock)) & (mask / loudestBlock);
                for (int channel = 0; channel < 2; ++channel) {
                    const float value = channel == 0 ? chunk.left[index] : chunk.right[index];
                    samples[std::size_t(channel)][std::size_t(at) & mask] = value;
                    float& blockPeak = blockLoudest[std::size_t(channel)][block];
                    blockPeak = at % std::int64_t(loudestBlock) == 0 ? std::abs(value)
                                                                     : std::max(blockPeak, std::abs(value));
                }
            }
            inputEnd += std::int64_t(count);
        }
    }

    void peakOf(std::int64_t frame) {
        static const auto weights = interpolationWeights();
        static const float reach = interpolationReach(weights);
        const std::int64_t lastInReach = std::min(frame + interpolationTaps / 2, frames - 1);
        const std::int64_t lastBlock = lastInReach / std::int64_t(loudestBlock);
        // The block the furthest point in reach lies in must be whole before its loudest is known.
        readInputTo(std::min((lastBlock + 1) * std::int64_t(loudestBlock), frames) - 1);
        float framePeak = 0.0f;
        for (int channel = 0; channel < 2; ++channel) {
            float peak = std::abs(sample(channel, frame));
            const std::int64_t first = frame - (interpolationTaps / 2 - 1);
            const std::int64_t firstBlock = std::max<std::int64_t>(first, 0) / std::int64_t(loudestBlock);
            if (std::max(loudest(channel, firstBlock), loudest(channel, lastBlock)) * reach > ceiling) {
                const bool inside = first >= 0 && first + interpolationTaps <= frames;
                for (auto const& row : weights) {
                    float value = 0.0f;
                    if (inside) {
                        for (std::size_t tap = 0; tap < loudestBlock; ++tap) {
                            value += row[tap] * sample(channel, first + std::int64_t(tap));
                        }
                    } else {
                        // Beyond either end the music is silent.
                        for (int tap = 0; tap < interpolationTaps; ++tap) {
                            const std::int64_t at = first + tap;
                            value +=
                                (at >= 0 && at < frames) ? row[std::size_t(tap)] * sample(channel, at) : 0.0f;
                        }
                    }
                    peak = std::max(peak, std::abs(value));
                }
            }
            framePeak = std::max(framePeak, peak);
        }
        peaks[std::size_t(frame) & mask] = framePeak;
    }

    // The gain each frame needs; an inter-sample peak binds the frames on both sides of it.
    float gainFor(std::int64_t frame) const {
        const float peak = peaks[std::size_t(frame) & mask];
        return peak > ceiling ? float(ceiling / peak) : 1.0f;
    }

    void stepHeld() {
        const std::int64_t frame = heldStep++;
        if (frame < frames) {
            peakOf(frame);
            const float need = frame > 0 ? std::min(gainFor(frame), gainFor(frame - 1)) : gainFor(frame);
            needed[std::size_t(frame) & mask] = need;
            while (!candidates.empty() && needed[std::size_t(candidates.back()) & mask] >= need) {
                candidates.pop_back();
            }
            candidates.push_back(frame);
        }
        if (frame + 1 < window) {
            return;
        }
        const std::int64_t start = frame + 1 - window;
        while (candidates.front() < start) {
            candidates.pop_front();
        }
        released = std::min(double(needed[std::size_t(candidates.front()) & mask]),
                            released + (1.0 - released) * recovery);
        held[std::size_t(start) & mask] = float(released);
        if (start == 0) {
            firstHeld = float(released);
        }
    }
};

Limiter::Limiter(StereoSource& input, std::size_t frames, LimiterSettings const& settings)
    : state_(std::make_unique<State>(input, frames, settings)) {}
Limiter::~Limiter() = default;

void Limiter::read(StereoTrack& block) {
    State& s = *state_;
    for (std::size_t index = 0; index < block.frames(); ++index) {
        const std::int64_t frame = s.outputAt++;
        while (s.heldStep <= frame + s.window - 1) {
            s.stepHeld();
        }
        // Averaging the held gain over the same window makes it a smooth ramp that still never exceeds what
        // any frame needs: every held value in the window ending at a frame already looked at that frame.
        // Before the first frame the gain is taken as the first held one, which looked at the whole first
        // window.
        s.sum += s.held[std::size_t(frame) & s.mask];
        if (frame >= s.window) {
            s.sum -= s.held[std::size_t(frame - s.window) & s.mask];
        }
        const std::int64_t count = std::min(frame + 1, s.window);
        const auto gain = float((s.sum + double(s.window - count) * s.firstHeld) / double(s.window));
        block.left[index] = s.sample(0, frame) * gain;
        block.right[index] = s.sample(1, frame) * gain;
    }
}

namespace {

// A whole track through a block stage in place, a stop looked at between blocks.
template <typename Stage>
void inPlace(StereoTrack& track, Stage&& stage, std::stop_token const& stop) {
    StereoTrack block;
    for (std::size_t first = 0; first < track.frames(); first += blockFrames) {
        bytes::stopIfRequested(stop);
        block = StereoTrack(std::min(blockFrames, track.frames() - first));
        stage(block);
        std::copy(block.left.begin(), block.left.end(), track.left.begin() + long(first));
        std::copy(block.right.begin(), block.right.end(), track.right.begin() + long(first));
    }
}

}  // namespace

namespace {
constexpr double butterworth = 0.2960;  // damping sqrt(2), a Q of 1/sqrt(2), in Filter's resonance
}  // namespace

LowEndCentre::LowEndCentre(LowEndSettings const& settings)
    : subsonicLeft_(FilterMode::highPass, settings.subsonicHz, butterworth),
      subsonicRight_(FilterMode::highPass, settings.subsonicHz, butterworth),
      sideFirst_(FilterMode::highPass, settings.monoBelowHz, butterworth),
      sideSecond_(FilterMode::highPass, settings.monoBelowHz, butterworth) {}

void LowEndCentre::process(StereoTrack& block) {
    for (std::size_t frame = 0; frame < block.frames(); ++frame) {
        const float left = subsonicLeft_.next(block.left[frame]);
        const float right = subsonicRight_.next(block.right[frame]);
        const float middle = 0.5f * (left + right);
        const float side = sideSecond_.next(sideFirst_.next(0.5f * (left - right)));
        block.left[frame] = middle + side;
        block.right[frame] = middle - side;
    }
}

void centreLowEnd(StereoTrack& track, LowEndSettings const& settings) {
    centreLowEnd(track, settings, std::stop_token());
}

void centreLowEnd(StereoTrack& track, LowEndSettings const& settings, std::stop_token const& stop) {
    TrackSource source(track);
    LowEndCentre stage(settings);
    inPlace(
        track,
        [&](StereoTrack& block) {
            source.read(block);
            stage.process(block);
        },
        stop);
}

void limit(StereoTrack& track, LimiterSettings const& settings) {
    limit(track, settings, std::stop_token());
}

void limit(StereoTrack& track, LimiterSettings const& settings, std::stop_token const& stop) {
    // The limiter reads ahead of what it gives out, so the track can take its output in place.
    TrackSource source(track);
    Limiter limiter(source, track.frames(), settings);
    inPlace(
        track, [&](StereoTrack& block) { limiter.read(block); }, stop);
}

struct LoudnessMeter::State {
    std::unique_ptr<ebur128_state, void (*)(ebur128_state*)> meter{
        ebur128_init(2, 44100, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK | EBUR128_MODE_SAMPLE_PEAK),
        [](ebur128_state* s) { ebur128_destroy(&s); }};
    std::vector<float> interleaved;
};

LoudnessMeter::LoudnessMeter() : state_(std::make_unique<State>()) {
    if (!state_->meter) {
        throw std::runtime_error("cannot measure loudness");
    }
}
LoudnessMeter::~LoudnessMeter() = default;

// libebur128 keeps its filters' and gating blocks' state from one call to the next, and gives the same
// figures from pieces as from one call.
void LoudnessMeter::add(float const* interleaved, std::size_t frames) {
    if (ebur128_add_frames_float(state_->meter.get(), interleaved, frames) != EBUR128_SUCCESS) {
        throw std::runtime_error("cannot measure loudness");
    }
}

void LoudnessMeter::add(StereoTrack const& block) {
    state_->interleaved.resize(2 * block.frames());
    for (std::size_t frame = 0; frame < block.frames(); ++frame) {
        state_->interleaved[2 * frame] = block.left[frame];
        state_->interleaved[2 * frame + 1] = block.right[frame];
    }
    add(state_->interleaved.data(), block.frames());
}

Loudness LoudnessMeter::loudness() const {
    ebur128_state* meter = state_->meter.get();
    Loudness loudness;
    double truePeak = 0.0, samplePeak = 0.0;
    for (unsigned channel = 0; channel < 2; ++channel) {
        double value = 0.0;
        if (ebur128_true_peak(meter, channel, &value) != EBUR128_SUCCESS) {
            throw std::runtime_error("cannot measure loudness");
        }
        truePeak = std::max(truePeak, value);
        if (ebur128_sample_peak(meter, channel, &value) != EBUR128_SUCCESS) {
            throw std::runtime_error("cannot measure loudness");
        }
        samplePeak = std::max(samplePeak, value);
    }
    if (ebur128_loudness_global(meter, &loudness.integratedLufs) != EBUR128_SUCCESS) {
        throw std::runtime_error("cannot measure loudness");
    }
    loudness.truePeakDb = 20.0 * std::log10(truePeak);
    loudness.samplePeakDb = 20.0 * std::log10(samplePeak);
    return loudness;
}

Loudness measureLoudness(std::vector<float> const& interleaved) {
    return measureLoudness(interleaved, std::stop_token());
}

Loudness measureLoudness(std::vector<float> const& interleaved, std::stop_token const& stop) {
    LoudnessMeter meter;
    // Fed in pieces, so that a stop is heard between them.
    const std::size_t frames = interleaved.size() / 2;
    for (std::size_t first = 0; first < frames; first += bytes::stopCheckStride) {
        bytes::stopIfRequested(stop);
        meter.add(interleaved.data() + 2 * first, std::min(bytes::stopCheckStride, frames - first));
    }
    return meter.loudness();
}

Loudness measureLoudness(StereoSource& music, std::size_t frames, std::stop_token const& stop) {
    LoudnessMeter meter;
    StereoTrack block;
    for (std::size_t first = 0; first < frames; first += blockFrames) {
        bytes::stopIfRequested(stop);
        block = StereoTrack(std::min(blockFrames, frames - first));
        music.read(block);
        meter.add(block);
    }
    return meter.loudness();
}

MasteredMusic::MasteredMusic(std::unique_ptr<StereoSource> mix, std::size_t frames,
                             Mastering const& mastering)
    : mix_(std::move(mix)), gain_(float(std::pow(10.0, mastering.gainDb / 20.0))), silent_(mastering.silent) {
    if (!silent_) {
        LimiterSettings limiter;
        limiter.ceilingDb = mastering.truePeakDb;
        limiter_ = std::make_unique<Limiter>(gained_, frames, limiter);
    }
}

MasteredMusic::~MasteredMusic() = default;

void MasteredMusic::read(StereoTrack& block) {
    if (silent_) {
        mix_->read(block);
    } else {
        limiter_->read(block);
    }
}

void MasteredMusic::Gained::read(StereoTrack& block) {
    owner.mix_->read(block);
    for (std::size_t frame = 0; frame < block.frames(); ++frame) {
        block.left[frame] *= owner.gain_;
        block.right[frame] *= owner.gain_;
    }
}

Mastering planMastering(MixReader const& mix, std::size_t frames, double targetLufs, double truePeakDb,
                        std::stop_token const& stop) {
    Mastering mastering;
    mastering.truePeakDb = truePeakDb;
    mastering.loudness = measureLoudness(*mix(), frames, stop);
    const double measured = mastering.loudness.integratedLufs;
    if (!std::isfinite(measured)) {
        mastering.silent = true;
        return mastering;
    }
    // Limiting lowers the loudness a little, so the gain is measured again and corrected.
    double gainDb = targetLufs - measured;
    for (int pass = 0; pass < 3; ++pass) {
        bytes::stopIfRequested(stop);
        mastering.gainDb = gainDb;
        MasteredMusic mastered(mix(), frames, mastering);
        mastering.loudness = measureLoudness(mastered, frames, stop);
        const double error = targetLufs - mastering.loudness.integratedLufs;
        if (std::abs(error) < 0.1) {
            break;
        }
        gainDb += error;
    }
    return mastering;
}

}  // namespace synth

std::vector<float> masterTo(std::vector<float> mix, double targetLufs, double truePeakDb) {
    return masterTo(std::move(mix), targetLufs, truePeakDb, std::stop_token());
}

std::vector<float> masterTo(std::vector<float> mix, double targetLufs, double truePeakDb,
                            std::stop_token const& stop) {
    const synth::StereoTrack track = synth::deinterleaved(mix);
    const synth::MixReader reader = [&track] { return std::make_unique<synth::TrackSource>(track); };
    const synth::Mastering mastering =
        synth::planMastering(reader, track.frames(), targetLufs, truePeakDb, stop);
    if (mastering.silent) {
        return mix;
    }
    synth::MasteredMusic mastered(reader(), track.frames(), mastering);
    synth::StereoTrack result(track.frames());
    synth::StereoTrack block;
    for (std::size_t first = 0; first < track.frames(); first += synth::blockFrames) {
        bytes::stopIfRequested(stop);
        block = synth::StereoTrack(std::min(synth::blockFrames, track.frames() - first));
        mastered.read(block);
        std::copy(block.left.begin(), block.left.end(), result.left.begin() + long(first));
        std::copy(block.right.begin(), block.right.end(), result.right.begin() + long(first));
    }
    return synth::interleaved(result);
}
