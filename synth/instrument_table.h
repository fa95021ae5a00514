// The synthesiser's instruments, one row each: the name a score calls it by, whether it is a drum, its
// sound (which voice of instruments.h plays it, with the show's settings) and its default place in the mix.
// Whatever differs from one instrument to the next is in its row: the score parser, the render loop and the
// effects read the columns and never compare names. A note carries its instrument as the index of its row
// (NoteEvent::instrument), resolved from the name once, when the score is parsed.
//
// A row's index is also its channel in the mix, its place in the order the mix sums instruments, and part
// of the seed of its noise: a new instrument goes at the end, so the others keep their sound to the byte.
// Adding one is a row here; a new kind of sound is also a settings struct and a play overload in
// instruments.h/.cpp, and an alternative of Sound.
//
// Call order: free. The table is a constant; the lookups keep nothing.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "instruments.h"

namespace synth {

// One instrument's place in the mix. level multiplies its sound; pan runs from -1 (left) to 1 (right) and is
// ignored for a centred instrument; the sends are the shares of its sound that go to the delay and the
// reverb; duck is how deep (0 to 1) the instruments that duck the mix push it down.
struct ChannelSettings {
    float level = 1.0f;
    float pan = 0.0f;
    float delaySend = 0.0f;
    float reverbSend = 0.0f;
    float duck = 0.0f;
};

struct Instrument {
    std::string_view name;  // as the score writes it
    // A drum is written one character a step and plays pitch 60, one step long; the others play notes.
    bool drum = false;
    bool centred = false;      // stays in the middle whatever its pan: the low end is mono
    bool ducksTheMix = false;  // its notes drive the sidechain that pushes the channels down
    Sound sound;
    ChannelSettings channel;
};

// The show's instruments and mix, with about 6 dB of headroom under the ceiling for masterTo: kick and bass
// loudest, dry and centred, the bass ducked deepest. The hats and the shaker are heard within about 12 dB of
// the low end in the drops, to the sides and each side with its own noise, but low-passed under 10 kHz and
// short, so that between their hits the air above 8 kHz falls quiet instead of hissing. Chords to the left
// and the lead to the right, each a detuned pair across the two sides and sent to the ping-pong delay; the
// pad, the strings and the clap to the reverb: a wide middle over a mono low end. The strings are the lift
// of the last drop, wide and held. A channel is {level, pan, delaySend, reverbSend, duck}.
// clang-format off
inline constexpr std::array instruments{
    Instrument{.name = "kick", .drum = true, .centred = true, .ducksTheMix = true,
               .sound = KickSettings{}, .channel = {0.5f, 0.0f, 0.0f, 0.0f, 0.0f}},
    Instrument{.name = "clap", .drum = true,
               .sound = ClapSettings{.spread = 0.35}, .channel = {0.6f, 0.0f, 0.0f, 0.22f, 0.0f}},
    Instrument{.name = "closedhat", .drum = true,
               .sound = HatSettings{0.05, 0.3, 6000.0, 9000.0, 0.4}, .channel = {3.4f, 0.3f, 0.0f, 0.0f, 0.1f}},
    Instrument{.name = "openhat", .drum = true,
               .sound = HatSettings{0.26, 0.25, 5500.0, 8500.0, 0.6}, .channel = {1.7f, -0.3f, 0.0f, 0.03f, 0.2f}},
    Instrument{.name = "shaker", .drum = true,
               .sound = ShakerSettings{6500.0, 0.015, 0.06, 0.6, 0.6}, .channel = {1.0f, 0.45f, 0.0f, 0.0f, 0.1f}},
    Instrument{.name = "bass", .centred = true,
               .sound = BassSettings{}, .channel = {0.52f, 0.0f, 0.0f, 0.0f, 0.85f}},
    Instrument{.name = "chords",
               .sound = ChordSettings{.detuneCents = 12.0, .crossfeed = 0.25},
               .channel = {0.65f, -0.3f, 0.35f, 0.25f, 0.6f}},
    Instrument{.name = "pad",
               .sound = PadSettings{}, .channel = {0.18f, 0.0f, 0.0f, 0.5f, 0.5f}},
    Instrument{.name = "lead",
               .sound = LeadSettings{.sideCents = 14.0}, .channel = {0.27f, 0.3f, 0.3f, 0.2f, 0.3f}},
    Instrument{.name = "strings",
               .sound = PadSettings{{0.015, 0.5, 0.7, 0.9}, 2000.0, 700.0, 0.23, 0.1, 20.0},
               .channel = {0.46f, 0.0f, 0.15f, 0.35f, 0.6f}},
};
// clang-format on

inline constexpr std::size_t instrumentCount = instruments.size();

// One column of the table, indexed like it: the defaults of settings that a render may change.
template <typename Value>
constexpr std::array<Value, instrumentCount> column(Value Instrument::*member) {
    std::array<Value, instrumentCount> values{};
    for (std::size_t row = 0; row < instrumentCount; ++row) {
        values[row] = instruments[row].*member;
    }
    return values;
}

// The row of the instrument a score calls name; none for any other name.
std::optional<std::size_t> findInstrument(std::string_view name);

// The same, throwing std::invalid_argument "no instrument named NAME" for any other name.
std::size_t instrumentNamed(std::string_view name);

}  // namespace synth
