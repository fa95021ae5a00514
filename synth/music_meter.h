// The figures a mix engineer reads off the meters, for one stretch of finished music at a time: how loud it
// gets (EBU R128 short-term loudness, libebur128), how wide it is (the interchannel correlation, and the
// side against the mid, overall, in the body where chords and pad sit and in the low end that must stay
// mono) and how much of it is air above 8 kHz, both on average and as a floor under the hats. The tools print
// them and the content tests hold the show's music to its shape with them.
//
// What it does not do: decide what is good. It reads interleaved stereo at 44.1 kHz and keeps nothing.
//
// Call order: free. measureSpans reads the whole track once (the short-term loudness needs the three seconds
// before each point) and returns one set of figures per span, in the order given.
#pragma once

#include <vector>

namespace synth {

// A stretch of the music, in seconds from its start.
struct MeterSpan {
    double from = 0.0;
    double to = 0.0;
};

struct SpanFigures {
    // The loudest and quietest short-term loudness (LUFS, over 3 s) of the windows that lie wholly inside
    // the span, read every 0.1 s; -HUGE_VAL where the span is silent or shorter than a window.
    double shortTermPeakLufs = 0.0;
    double shortTermLowLufs = 0.0;
    // Pearson's correlation of left with right: 1 is mono, 0 unrelated, -1 out of phase. The body's is
    // that of 200 Hz to 5 kHz only.
    double correlation = 1.0;
    double bodyCorrelation = 1.0;
    // The side's power (L - R) against the mid's (L + R), in dB: over the whole band, in the body (200 Hz
    // to 5 kHz) and in the low end (below 150 Hz, where the master bus centres the mix).
    double sideUnderMidDb = 0.0;
    double bodySideUnderMidDb = 0.0;
    double lowSideUnderMidDb = 0.0;
    // The air, 8 to 20 kHz of the mid: its mean power against the mean power of the whole band (dB), and
    // its floor, the tenth percentile of its power over 5.8 ms blocks, against the same (dB). A hat
    // pattern leaves gaps far under its peaks; a steady wash of noise raises the floor between them.
    double airDb = 0.0;
    double airFloorDb = 0.0;
};

// Throws std::runtime_error "cannot measure loudness" when libebur128 fails.
std::vector<SpanFigures> measureSpans(std::vector<float> const& interleaved,
                                      std::vector<MeterSpan> const& spans);

}  // namespace synth
