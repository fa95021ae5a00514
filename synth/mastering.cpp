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

// The highest magnitude of each frame's channels and of the interpolated points that follow it, where that
// can exceed the ceiling; elsewhere the samples' own magnitude, which is all the limiter needs to know there.
// Interpolating costs 48 products a point, so it is skipped where the loudest sample in reach (taken per
// block of 16, whose neighbours' maxima bound every window) times the reach stays under the ceiling.
std::vector<float> framePeaks(StereoTrack const& track, double ceiling, std::stop_token const& stop) {
    static const auto weights = interpolationWeights();
    static const float reach = interpolationReach(weights);
    constexpr std::size_t block = interpolationTaps;
    const std::size_t frames = track.frames();
    std::vector<float> peaks(frames, 0.0f);
    for (std::vector<float> const* channel : {&track.left, &track.right}) {
        std::vector<float> const& x = *channel;
        std::vector<float> blockLoudest(frames / block + 1, 0.0f);
        for (std::size_t frame = 0; frame < frames; ++frame) {
            bytes::stopIfRequestedAt(stop, frame);
            blockLoudest[frame / block] = std::max(blockLoudest[frame / block], std::abs(x[frame]));
        }
        for (std::size_t frame = 0; frame < frames; ++frame) {
            bytes::stopIfRequestedAt(stop, frame);
            float peak = std::abs(x[frame]);
            const auto first = std::int64_t(frame) - (interpolationTaps / 2 - 1);
            const std::size_t firstBlock = std::size_t(std::max<std::int64_t>(first, 0)) / block;
            const std::size_t lastBlock = std::min(frame + interpolationTaps / 2, frames - 1) / block;
            if (std::max(blockLoudest[firstBlock], blockLoudest[lastBlock]) * reach > ceiling) {
                const bool inside = first >= 0 && first + interpolationTaps <= std::int64_t(frames);
                for (auto const& row : weights) {
                    float value = 0.0f;
                    if (inside) {
                        for (std::size_t tap = 0; tap < block; ++tap) {
                            value += row[tap] * x[std::size_t(first) + tap];
                        }
                    } else {
                        // Beyond either end the music is silent.
                        for (int tap = 0; tap < interpolationTaps; ++tap) {
                            const std::int64_t at = first + tap;
                            value += (at >= 0 && at < std::int64_t(frames))
                                         ? row[std::size_t(tap)] * x[std::size_t(at)]
                                         : 0.0f;
                        }
                    }
                    peak = std::max(peak, std::abs(value));
                }
            }
            peaks[frame] = std::max(peaks[frame], peak);
        }
    }
    return peaks;
}

}  // namespace

void centreLowEnd(StereoTrack& track, LowEndSettings const& settings) {
    centreLowEnd(track, settings, std::stop_token());
}

void centreLowEnd(StereoTrack& track, LowEndSettings const& settings, std::stop_token const& stop) {
    constexpr double butterworth = 0.2960;  // damping sqrt(2), a Q of 1/sqrt(2), in Filter's resonance
    Filter subsonicLeft(FilterMode::highPass, settings.subsonicHz, butterworth);
    Filter subsonicRight(FilterMode::highPass, settings.subsonicHz, butterworth);
    Filter sideFirst(FilterMode::highPass, settings.monoBelowHz, butterworth);
    Filter sideSecond(FilterMode::highPass, settings.monoBelowHz, butterworth);
    for (std::size_t frame = 0; frame < track.frames(); ++frame) {
        bytes::stopIfRequestedAt(stop, frame);
        const float left = subsonicLeft.next(track.left[frame]);
        const float right = subsonicRight.next(track.right[frame]);
        const float middle = 0.5f * (left + right);
        const float side = sideSecond.next(sideFirst.next(0.5f * (left - right)));
        track.left[frame] = middle + side;
        track.right[frame] = middle - side;
    }
}

void limit(StereoTrack& track, LimiterSettings const& settings) {
    limit(track, settings, std::stop_token());
}

void limit(StereoTrack& track, LimiterSettings const& settings, std::stop_token const& stop) {
    const std::size_t frames = track.frames();
    if (frames == 0) {
        return;
    }
    const double ceiling = std::pow(10.0, (settings.ceilingDb - settings.marginDb) / 20.0);
    const std::vector<float> peaks = framePeaks(track, ceiling, stop);
    // The gain each frame needs; an inter-sample peak binds the frames on both sides of it.
    auto gainFor = [&](std::size_t frame) {
        return peaks[frame] > ceiling ? float(ceiling / peaks[frame]) : 1.0f;
    };
    std::vector<float> needed(frames);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        bytes::stopIfRequestedAt(stop, frame);
        needed[frame] = frame > 0 ? std::min(gainFor(frame), gainFor(frame - 1)) : gainFor(frame);
    }
    const auto window = std::size_t(std::max<long>(std::lround(settings.lookAheadSeconds * sampleRate), 1));
    const double recovery = 1.0 - std::exp(std::log(0.001) / (settings.releaseSeconds * sampleRate));
    // held[n]: the least gain needed over the window ahead (a running minimum), recovering at the release
    // rate.
    std::vector<float> held(frames);
    std::deque<std::size_t> candidates;
    double released = 1.0;
    for (std::size_t frame = 0; frame < frames + window - 1; ++frame) {
        bytes::stopIfRequestedAt(stop, frame);
        if (frame < frames) {
            while (!candidates.empty() && needed[candidates.back()] >= needed[frame]) {
                candidates.pop_back();
            }
            candidates.push_back(frame);
        }
        if (frame + 1 < window) {
            continue;
        }
        const std::size_t start = frame + 1 - window;
        while (candidates.front() < start) {
            candidates.pop_front();
        }
        released = std::min(double(needed[candidates.front()]), released + (1.0 - released) * recovery);
        held[start] = float(released);
    }
    // Averaging the held gain over the same window makes it a smooth ramp that still never exceeds what any
    // frame needs: every held value in the window ending at a frame already looked at that frame. Before the
    // first frame the gain is taken as the first held one, which looked at the whole first window.
    double sum = 0.0;
    for (std::size_t frame = 0; frame < frames; ++frame) {
        bytes::stopIfRequestedAt(stop, frame);
        sum += held[frame];
        if (frame >= window) {
            sum -= held[frame - window];
        }
        const std::size_t count = std::min(frame + 1, window);
        const auto gain = float((sum + double(window - count) * held[0]) / double(window));
        track.left[frame] *= gain;
        track.right[frame] *= gain;
    }
}

Loudness measureLoudness(std::vector<float> const& interleaved) {
    return measureLoudness(interleaved, std::stop_token());
}

Loudness measureLoudness(std::vector<float> const& interleaved, std::stop_token const& stop) {
    std::unique_ptr<ebur128_state, void (*)(ebur128_state*)> state(
        ebur128_init(2, 44100, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK | EBUR128_MODE_SAMPLE_PEAK),
        [](ebur128_state* s) { ebur128_destroy(&s); });
    if (!state) {
        throw std::runtime_error("cannot measure loudness");
    }
    // Fed in pieces, so that a stop is heard between them: libebur128 keeps its filters' and gating
    // blocks' state from one call to the next, and gives the same figures as from one call.
    const std::size_t frames = interleaved.size() / 2;
    for (std::size_t first = 0; first < frames; first += bytes::stopCheckStride) {
        bytes::stopIfRequested(stop);
        const std::size_t count = std::min(bytes::stopCheckStride, frames - first);
        if (ebur128_add_frames_float(state.get(), interleaved.data() + 2 * first, count) != EBUR128_SUCCESS) {
            throw std::runtime_error("cannot measure loudness");
        }
    }
    Loudness loudness;
    double truePeak = 0.0, samplePeak = 0.0;
    for (unsigned channel = 0; channel < 2; ++channel) {
        double value = 0.0;
        if (ebur128_true_peak(state.get(), channel, &value) != EBUR128_SUCCESS) {
            throw std::runtime_error("cannot measure loudness");
        }
        truePeak = std::max(truePeak, value);
        if (ebur128_sample_peak(state.get(), channel, &value) != EBUR128_SUCCESS) {
            throw std::runtime_error("cannot measure loudness");
        }
        samplePeak = std::max(samplePeak, value);
    }
    if (ebur128_loudness_global(state.get(), &loudness.integratedLufs) != EBUR128_SUCCESS) {
        throw std::runtime_error("cannot measure loudness");
    }
    loudness.truePeakDb = 20.0 * std::log10(truePeak);
    loudness.samplePeakDb = 20.0 * std::log10(samplePeak);
    return loudness;
}

}  // namespace synth

std::vector<float> masterTo(std::vector<float> mix, double targetLufs, double truePeakDb) {
    return masterTo(std::move(mix), targetLufs, truePeakDb, std::stop_token());
}

std::vector<float> masterTo(std::vector<float> mix, double targetLufs, double truePeakDb,
                            std::stop_token const& stop) {
    const double measured = synth::measureLoudness(mix, stop).integratedLufs;
    if (!std::isfinite(measured)) {
        return mix;
    }
    synth::LimiterSettings limiter;
    limiter.ceilingDb = truePeakDb;
    double gainDb = targetLufs - measured;
    std::vector<float> mastered;
    for (int pass = 0; pass < 3; ++pass) {
        const auto gain = float(std::pow(10.0, gainDb / 20.0));
        bytes::stopIfRequested(stop);
        synth::StereoTrack track = synth::deinterleaved(mix);
        for (std::size_t frame = 0; frame < track.frames(); ++frame) {
            bytes::stopIfRequestedAt(stop, frame);
            track.left[frame] *= gain;
            track.right[frame] *= gain;
        }
        synth::limit(track, limiter, stop);
        mastered = synth::interleaved(track);
        const double error = targetLufs - synth::measureLoudness(mastered, stop).integratedLufs;
        if (std::abs(error) < 0.1) {
            break;
        }
        gainDb += error;
    }
    return mastered;
}
