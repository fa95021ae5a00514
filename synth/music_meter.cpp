/*
 * Measures finished stereo music over given spans: how loud it gets, how wide it is and how much
 * air it holds. The loudness curve is computed once over the whole track, and each span then picks
 * the windows that lie inside it. The span's own samples give its overall correlation and width,
 * and the same frame range goes to a spectral pass that fills the band figures of the same struct.
 * Powers are summed raw and turned into ratios only at the end, so a scale shared by both sides of
 * a ratio cancels out.
 */
#include "music_meter.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <stdexcept>

#include "fourier.h"

namespace synth {

namespace {

constexpr double rate = 44100.0;
constexpr double pi = 3.14159265358979323846;
constexpr std::size_t shortTermStep = 4410;  // 0.1 s
constexpr double shortTermSeconds = 3.0;

// Takes a ratio of powers, hence 10 and not 20: 0.01 gives -20 dB. Silence makes callers divide 0
// by 0, and the NaN fails the comparison, so it comes out as -HUGE_VAL too.
double decibels(double ratio) {
    return ratio > 0.0 ? 10.0 * std::log10(ratio) : -HUGE_VAL;
}

// The short-term loudness of the window ending after each 0.1 s of the track.
std::vector<double> shortTermCurve(std::vector<float> const& interleaved) {
    // ebur128_destroy wants the address of the pointer, so the deleter passes that of its own
    // copy. EBUR128_MODE_S is what allows the short-term query below.
    std::unique_ptr<ebur128_state, void (*)(ebur128_state*)> state(
        ebur128_init(2, unsigned(rate), EBUR128_MODE_S), [](ebur128_state* s) { ebur128_destroy(&s); });
    if (!state) {
        throw std::runtime_error("cannot measure loudness");
    }
    const std::size_t frames = interleaved.size() / 2;
    std::vector<double> curve;
    // Entry k ends at (k + 1) * 0.1 s, and a last step shorter than 4410 frames is dropped. The
    // first 29 entries end before a full 3 s have been heard.
    for (std::size_t start = 0; start + shortTermStep <= frames; start += shortTermStep) {
        double value = 0.0;
        if (ebur128_add_frames_float(state.get(), interleaved.data() + 2 * start, shortTermStep) !=
                EBUR128_SUCCESS ||
            ebur128_loudness_shortterm(state.get(), &value) != EBUR128_SUCCESS) {
            throw std::runtime_error("cannot measure loudness");
        }
        curve.push_back(value);
    }
    return curve;
}

std::vector<float> hann(std::size_t size) {
    std::vector<float> window(size);
    for (std::size_t i = 0; i < size; ++i) {
        // Dividing by size, not size - 1, makes the window periodic: it starts at 0 and peaks at 1
        // in the middle.
        window[i] = float(0.5 - 0.5 * std::cos(2.0 * pi * double(i) / double(size)));
    }
    return window;
}

struct Band {
    double fromHz;
    double toHz;
    // The upper edge is left out, so bands that touch would not share a bin.
    bool holds(double hz) const { return hz >= fromHz && hz < toHz; }
};

constexpr Band body{200.0, 5000.0};
constexpr Band low{20.0, 150.0};
constexpr Band air{8000.0, 20000.0};

// The spectral figures of frames first to last: blocks of 4096 frames for the bands, of 256 for the air's
// floor, each under a Hann window.
void measureSpectra(std::vector<float> const& interleaved, std::size_t first, std::size_t last,
                    SpanFigures& figures) {
    constexpr std::size_t size = 4096;
    const std::vector<float> window = hann(size);
    std::vector<std::complex<float>> left(size), right(size);
    double mid = 0.0, bodyMid = 0.0, bodySide = 0.0, lowMid = 0.0, lowSide = 0.0, airMid = 0.0;
    double bodyLeft = 0.0, bodyRight = 0.0, bodyCross = 0.0;
    // Blocks do not overlap and a remainder under 4096 frames is ignored. A span shorter than one
    // block leaves every sum at zero.
    for (std::size_t start = first; start + size <= last; start += size) {
        for (std::size_t i = 0; i < size; ++i) {
            left[i] = window[i] * interleaved[2 * (start + i)];
            right[i] = window[i] * interleaved[2 * (start + i) + 1];
        }
        fft(left);
        fft(right);
        // Bin 0 (the constant offset) and the mirrored upper half are skipped. Bins lie about 10.8
        // Hz apart, so the low band takes bins 2 to 13, 21.5 to 140 Hz.
        for (std::size_t bin = 1; bin < size / 2; ++bin) {
            const double hz = double(bin) * rate / double(size);
            // The transform is linear, so adding and subtracting the channels' bins gives the
            // mid's and side's spectra without further transforms.
            const double m = std::norm(left[bin] + right[bin]), s = std::norm(left[bin] - right[bin]);
            mid += m;
            if (body.holds(hz)) {
                bodyMid += m;
                bodySide += s;
                bodyLeft += std::norm(left[bin]);
                bodyRight += std::norm(right[bin]);
                // The real part keeps what the channels share in phase; its sum plays the part
                // that the sum of l * r plays in the time domain.
                bodyCross += std::real(left[bin] * std::conj(right[bin]));
            } else if (low.holds(hz)) {
                lowMid += m;
                lowSide += s;
            } else if (air.holds(hz)) {
                airMid += m;
            }
        }
    }
    figures.bodySideUnderMidDb = decibels(bodySide / bodyMid);
    figures.lowSideUnderMidDb = decibels(lowSide / lowMid);
    figures.bodyCorrelation =
        bodyLeft > 0.0 && bodyRight > 0.0 ? bodyCross / std::sqrt(bodyLeft * bodyRight) : 1.0;
    figures.airDb = decibels(airMid / mid);

    constexpr std::size_t small = 256;
    const std::vector<float> smallWindow = hann(small);
    std::vector<std::complex<float>> block(small);
    std::vector<double> powers;
    double whole = 0.0;
    for (std::size_t start = first; start + small <= last; start += small) {
        for (std::size_t i = 0; i < small; ++i) {
            block[i] = smallWindow[i] * (interleaved[2 * (start + i)] + interleaved[2 * (start + i) + 1]);
        }
        fft(block);
        double power = 0.0;
        for (std::size_t bin = 1; bin < small / 2; ++bin) {
            whole += std::norm(block[bin]);
            power += air.holds(double(bin) * rate / double(small)) ? std::norm(block[bin]) : 0.0;
        }
        powers.push_back(power);
    }
    figures.airFloorDb = -HUGE_VAL;
    // Without a block or any power there is no tenth to pick and nothing to divide by.
    if (powers.empty() || whole <= 0.0) {
        return;
    }
    // One second gives 172 blocks, so this is index 17, the eighteenth quietest; under ten blocks
    // it is the quietest. nth_element reorders powers, which no longer need their time order.
    const auto tenth = powers.begin() + std::ptrdiff_t(powers.size() / 10);
    std::nth_element(powers.begin(), tenth, powers.end());
    // The divisor is the whole band's mean power per block, to match the single block on top.
    figures.airFloorDb = decibels(*tenth / (whole / double(powers.size())));
}

}  // namespace

std::vector<SpanFigures> measureSpans(std::vector<float> const& interleaved,
                                      std::vector<MeterSpan> const& spans) {
    const std::vector<double> curve = shortTermCurve(interleaved);
    const std::size_t frames = interleaved.size() / 2;
    std::vector<SpanFigures> result;
    for (MeterSpan const& span : spans) {
        SpanFigures figures;
        figures.shortTermPeakLufs = -HUGE_VAL;
        figures.shortTermLowLufs = HUGE_VAL;
        for (std::size_t step = 0; step < curve.size(); ++step) {
            const double end = double((step + 1) * shortTermStep) / rate;
            // The slack of 1e-9 keeps rounding from losing a window that ends right on the edge. A
            // span from 10 to 20 s takes the windows ending at 13.0 to 20.0 s.
            if (end - shortTermSeconds >= span.from - 1e-9 && end <= span.to + 1e-9) {
                figures.shortTermPeakLufs = std::max(figures.shortTermPeakLufs, curve[step]);
                figures.shortTermLowLufs = std::min(figures.shortTermLowLufs, curve[step]);
            }
        }
        // Still at its starting value, so no window fitted.
        if (figures.shortTermLowLufs == HUGE_VAL) {
            figures.shortTermLowLufs = -HUGE_VAL;
        }
        // Both ends are clamped to the track, so a span reaching past it is measured on what is
        // there, and one wholly outside has no frames.
        const auto first = std::min(frames, std::size_t(std::max(0.0, std::round(span.from * rate))));
        const auto last = std::min(frames, std::size_t(std::max(0.0, std::round(span.to * rate))));
        double left = 0.0, right = 0.0, cross = 0.0, mid = 0.0, side = 0.0;
        for (std::size_t frame = first; frame < last; ++frame) {
            const double l = interleaved[2 * frame], r = interleaved[2 * frame + 1];
            left += l * l;
            right += r * r;
            cross += l * r;
            mid += (l + r) * (l + r);
            side += (l - r) * (l - r);
        }
        figures.correlation = left > 0.0 && right > 0.0 ? cross / std::sqrt(left * right) : 1.0;
        measureSpectra(interleaved, first, last, figures);
        // The whole band's side against mid is read in the time domain: the spectra leave out the edges.
        figures.sideUnderMidDb = decibels(side / mid);
        result.push_back(figures);
    }
    return result;
}

}  // namespace synth
