// The synthesiser's one entry point: the music of a score's notes, the instruments played and mixed
// (level, pan, sends to the delay and the reverb, ducking under the instruments whose row ducks the mix)
// and run through the master bus (the low end centred, then the look-ahead limiter), as stereo at 44.1 kHz
// in float. MusicRender gives it a block at a time from the start, in a memory that does not grow with the
// music's length (the notes that sound in a block, the effects' lines, the limiter's look-ahead);
// renderMusic gives it whole, interleaved (L, R), read from the same. Mastering (mastering.h) then brings
// the result to the show's loudness, reading the music again from the start for each pass.
//
// What it does not do: read or parse a score, encode Ogg, or play anything. Each render is independent and
// deterministic: the same notes and settings give the same bytes, with no clock or seed in play, whatever
// the blocks read; four threads play each block's new notes, each note into its own buffer, summed in a
// fixed order, so the bytes do not depend on them. Nothing is kept between renders.
//
// The std::stop_token is for work that may be stopped part way (the edit mode's music, made again after a
// save): the render looks at it before every note and every block, and throws bytes::WorkStopped
// (stop_request.h) once a stop is asked for. With a token that never stops it gives the same bytes as
// without.
#pragma once

#include <array>
#include <memory>
#include <stop_token>
#include <vector>

#include "effects.h"
#include "instrument_table.h"
#include "instruments.h"
#include "mastering.h"
#include "note_events.h"

// The defaults are the show's: each instrument's sound and channel from its row of the instrument table,
// which also says which instruments stay centred and which duck the mix.
struct MixSettings {
    // Indexed by the instrument's row of synth::instruments.
    std::array<synth::Sound, synth::instrumentCount> sounds = synth::column(&synth::Instrument::sound);
    std::array<synth::ChannelSettings, synth::instrumentCount> channels =
        synth::column(&synth::Instrument::channel);
    float delayReturn = 0.8f;
    float reverbReturn = 0.7f;
    float returnDuck = 0.4f;  // how deep the ducking pushes down the delay's and the reverb's returns

    synth::DelaySettings delay;
    synth::ReverbSettings reverb;
    synth::SidechainSettings sidechain;
    synth::LowEndSettings lowEnd;    // the master bus: the low end centred,
    synth::LimiterSettings limiter;  // then limited to the ceiling
};

namespace synth {

// The frames of `seconds` of music.
std::size_t musicFrames(double seconds);

// `seconds` of the notes' music, read in order from the start. The notes and settings are the caller's and
// outlive the render. Throws std::invalid_argument "no instrument number N" for a note whose instrument is
// not a row of the table, before any rendering.
class MusicRender : public StereoSource {
  public:
    MusicRender(NoteList const& notes, double seconds, MixSettings const& settings,
                std::stop_token const& stop);
    ~MusicRender() override;
    std::size_t frames() const { return frames_; }
    void read(StereoTrack& block) override;

  private:
    class Mix;
    MixSettings const& settings_;
    std::size_t frames_;
    std::unique_ptr<Mix> mix_;
    std::unique_ptr<Limiter> limiter_;
};

}  // namespace synth

// seconds of music from the start of the piece (at beat 0); notes and tails past the end are cut off.
// Throws std::invalid_argument "no instrument number N" for a note whose instrument is not a row of the
// table, before any rendering.
std::vector<float> renderMusic(NoteList const& notes, double seconds, MixSettings const& settings = {});
std::vector<float> renderMusic(NoteList const& notes, double seconds, MixSettings const& settings,
                               std::stop_token const& stop);
