// The master bus: the low end centred and cleared of DC, a look-ahead limiter that keeps the music under a
// ceiling, the loudness and true-peak measurement (libebur128, EBU R128 / ITU-R BS.1770), and mastering,
// which gain-normalises a mix to a loudness target and limits it to a true-peak ceiling.
//
// Each is a stage that takes the music a block at a time from its start (stereo_track.h) and keeps only its
// own state and a few blocks, so that music of any length masters in the same memory: the limiter reads
// its look-ahead from the stage before it; mastering measures the whole mix before it sets its gain, so it
// reads the mix again from the start for each pass (planMastering) and once more to give out the mastered
// music (MasteredMusic). The whole-buffer functions run the same stages: limit and centreLowEnd change the
// track they are given; masterTo takes its mix by value and returns the mastered copy; measureLoudness only
// reads. A mix runs centreLowEnd, then limit. Each whole-buffer function has a twin that takes a
// std::stop_token last and throws bytes::WorkStopped (stop_request.h) once a stop is asked for, checked
// between blocks (a track then left part way through); with a token that never stops it gives the same
// samples and figures.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

#include "stereo_track.h"
#include "voice_parts.h"

namespace synth {

// Before the limiter, the low end is put in order: a high-pass at subsonicHz on both sides takes out DC
// and rumble nobody hears, and the side signal (left less right) is high-passed at monoBelowHz (two
// Butterworth sections, 24 dB an octave), so below it both speakers play the same.
struct LowEndSettings {
    double subsonicHz = 12.0;
    double monoBelowHz = 150.0;
};

// Each block in place, in order from the start.
class LowEndCentre {
  public:
    explicit LowEndCentre(LowEndSettings const& settings);
    void process(StereoTrack& block);

  private:
    Filter subsonicLeft_, subsonicRight_, sideFirst_, sideSecond_;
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

// The input limited, `frames` long: reads the input ahead by the look-ahead and a block. The input is the
// caller's and outlives the limiter.
class Limiter : public StereoSource {
  public:
    Limiter(StereoSource& input, std::size_t frames, LimiterSettings const& settings);
    ~Limiter() override;
    void read(StereoTrack& block) override;

  private:
    struct State;
    std::unique_ptr<State> state_;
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

// Blocks added in order; loudness gives the figures of all added so far. Throws std::runtime_error
// "cannot measure loudness" when libebur128 fails.
class LoudnessMeter {
  public:
    LoudnessMeter();
    ~LoudnessMeter();
    void add(StereoTrack const& block);
    void add(float const* interleaved, std::size_t frames);
    Loudness loudness() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

Loudness measureLoudness(std::vector<float> const& interleaved);
Loudness measureLoudness(std::vector<float> const& interleaved, std::stop_token const& stop);
// `frames` of the music read from where it is, a stop looked at before each block.
Loudness measureLoudness(StereoSource& music, std::size_t frames, std::stop_token const& stop);

// A way to read the mix from its start, once for each call.
using MixReader = std::function<std::unique_ptr<StereoSource>()>;

// What mastering found: the gain that brings the mix to the target under the ceiling, and the mastered
// music's loudness (the mix's own where it is silent, which is then given out as it is).
struct Mastering {
    double gainDb = 0.0;
    double truePeakDb = 0.0;
    bool silent = false;
    Loudness loudness;
};

// Measures the mix, then gains and limits it and measures that, correcting the gain until the loudness is
// within 0.1 LU of targetLufs or three passes are done: up to four reads of the mix.
Mastering planMastering(MixReader const& mix, std::size_t frames, double targetLufs, double truePeakDb,
                        std::stop_token const& stop);

// The mix read once more with the mastering's gain, limited to its ceiling.
class MasteredMusic : public StereoSource {
  public:
    MasteredMusic(std::unique_ptr<StereoSource> mix, std::size_t frames, Mastering const& mastering);
    ~MasteredMusic() override;
    void read(StereoTrack& block) override;

  private:
    struct Gained : StereoSource {
        explicit Gained(MasteredMusic& music) : owner(music) {}
        void read(StereoTrack& block) override;
        MasteredMusic& owner;
    };
    std::unique_ptr<StereoSource> mix_;
    float gain_;
    bool silent_;
    Gained gained_{*this};
    std::unique_ptr<Limiter> limiter_;
};

}  // namespace synth

// Gain-normalises interleaved stereo at 44.1 kHz to the integrated loudness targetLufs and limits its true
// peak to truePeakDb (for the show, -14 LUFS and -1 dBTP). Limiting lowers the loudness a little, so the gain
// is measured again and corrected until the loudness is within 0.1 LU or three passes are done. Silence is
// returned as it is.
std::vector<float> masterTo(std::vector<float> mix, double targetLufs, double truePeakDb);
std::vector<float> masterTo(std::vector<float> mix, double targetLufs, double truePeakDb,
                            std::stop_token const& stop);
