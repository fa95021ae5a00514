// The master bus: the low end centred and cleared of DC, a look-ahead limiter that keeps the music under a
// ceiling, the loudness and true-peak measurement (libebur128, EBU R128 / ITU-R BS.1770), and masterTo, which
// gain-normalises a mix to a loudness target and limits it to a true-peak ceiling. Offline and whole-buffer:
// the limiter sees the future, so it needs no added latency.
//
// Call order: free functions, no state. limit changes the track it is given; masterTo takes its mix by
// value and returns the mastered copy; measureLoudness only reads. A mix runs centreLowEnd, then limit.
// Each has a twin that takes a std::stop_token last and throws bytes::WorkStopped (stop_request.h) once a
// stop is asked for, checked every stopCheckStride frames (a track then left part way through); with a
// token that never stops it gives the same samples and figures.
#pragma once

#include <stop_token>
#include <vector>

#include "stereo_track.h"

namespace synth {

// Before the limiter, the low end is put in order: a high-pass at subsonicHz on both sides takes out DC
// and rumble nobody hears, and the side signal (left less right) is high-passed at monoBelowHz (two
// Butterworth sections, 24 dB an octave), so below it both speakers play the same.
struct LowEndSettings {
    double subsonicHz = 12.0;
    double monoBelowHz = 150.0;
};

void centreLowEnd(StereoTrack& track, LowEndSettings const& settings);
void centreLowEnd(StereoTrack& track, LowEndSettings const& settings, std::stop_token const& stop);

// The limiter looks ahead lookAheadSeconds and pulls the gain down smoothly over that time, so the loudest
// sample arrives already under the ceiling; the gain then recovers with releaseSeconds (to -60 dB of the
// reduction). Peaks between samples count: each stretch between two samples is also read at a quarter,
// a half and three quarters by 4x interpolation, and the ceiling is held a little low (marginDb) for what
// that interpolation leaves unseen.
struct LimiterSettings {
    double ceilingDb = -1.0;  // dBFS, of the true (inter-sample) peak
    double lookAheadSeconds = 0.005;
    double releaseSeconds = 0.12;
    double marginDb = 0.05;
};

void limit(StereoTrack& track, LimiterSettings const& settings);
void limit(StereoTrack& track, LimiterSettings const& settings, std::stop_token const& stop);

// Integrated loudness in LUFS (-HUGE_VAL for silence), true peak in dBTP (4x oversampled, as libebur128
// measures it at 44.1 kHz) and sample peak in dBFS of interleaved stereo at 44.1 kHz.
struct Loudness {
    double integratedLufs = 0.0;
    double truePeakDb = 0.0;
    double samplePeakDb = 0.0;
};

// Throws std::runtime_error "cannot measure loudness" when libebur128 fails.
Loudness measureLoudness(std::vector<float> const& interleaved);
Loudness measureLoudness(std::vector<float> const& interleaved, std::stop_token const& stop);

}  // namespace synth

// Gain-normalises interleaved stereo at 44.1 kHz to the integrated loudness targetLufs and limits its true
// peak to truePeakDb (for the show, -14 LUFS and -1 dBTP). Limiting lowers the loudness a little, so the gain
// is measured again and corrected until the loudness is within 0.1 LU or three passes are done. Silence is
// returned as it is.
std::vector<float> masterTo(std::vector<float> mix, double targetLufs, double truePeakDb);
std::vector<float> masterTo(std::vector<float> mix, double targetLufs, double truePeakDb,
                            std::stop_token const& stop);
