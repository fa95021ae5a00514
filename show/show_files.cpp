#include "show_files.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "show_clock.h"

namespace {

// A music player of either kind with its audio device open and the music loaded, not yet playing.
template <class Player>
std::unique_ptr<Player> openMusic(const std::string& path) {
    auto mixer = std::make_unique<Player>();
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

ShowFiles::ShowFiles(ShowLayout layout, Music music, pack::Packfile::Source packSource)
    : layout(std::move(layout)),
      packSource(packSource),
      sync(this->layout.trackBase(), showclock::beatsPerMinute, showclock::rowsPerBeat),
      mixer(music == Music::Played ? openMusic<Mixer>(this->layout.music()) : nullptr),
      memoryMixer(music == Music::InMemory ? openMusic<MemoryMixer>(this->layout.music()) : nullptr),
      pack(openPack()) {}

std::unique_ptr<pack::Packfile> ShowFiles::openPack() const {
    return std::make_unique<pack::Packfile>(layout.pack(), packSource);
}
