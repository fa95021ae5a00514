#include "show_files.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "show_clock.h"

namespace {

// The music player with its audio device open and the music loaded, not yet playing.
std::unique_ptr<Mixer> openMusic(const std::string& path) {
    auto mixer = std::make_unique<Mixer>();
    try {
        mixer->openAudio();
    } catch (const NoSoundDevice& error) {
        // Said so that a person over ssh or in a machine without sound knows the way out.
        throw std::runtime_error("no sound device (" + error.reason() +
                                 "); --silent plays the show without sound");
    }
    mixer->loadMusic(path.c_str());
    return mixer;
}

}  // namespace

ShowFiles::ShowFiles(ShowLayout layout, Music music)
    : layout(std::move(layout)),
      sync(this->layout.trackBase(), showclock::beatsPerMinute, showclock::rowsPerBeat),
      mixer(music == Music::Played ? openMusic(this->layout.music()) : nullptr),
      pack(std::make_unique<pack::Packfile>(this->layout.pack())) {}
