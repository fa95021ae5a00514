#include "mixer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "file_error.h"
#include "standard_error.h"

namespace {

constexpr int outputRate = 44100;
constexpr double sampleSeconds = 1.0 / outputRate;

}  // namespace

Mixer::Mixer() : music(nullptr) {
    if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0) {
        Mix_Quit();
        throw std::runtime_error("mixer failed to init");
    }
}

Mixer::~Mixer() {
    if (music != nullptr) {
        Mix_FreeMusic(music);
    }
    Mix_CloseAudio();
    Mix_Quit();
}

void Mixer::openAudio() {
    int opened = 0;
    {
        // ALSA's library prints eight lines of its own on a machine without a sound card before SDL gives up.
        const bytes::StandardErrorSilenced quiet;
        opened = Mix_OpenAudio(outputRate, AUDIO_S16LSB, 2, 1024);
    }
    if (opened == -1) {
        throw NoSoundDevice(SDL_GetError());
    }
}

void Mixer::loadMusic(const char* path) {
    Mix_Music* loaded = Mix_LoadMUS(path);
    if (loaded == nullptr) {
        // SDL's reason names the file only when it cannot open it ("Not an Ogg Vorbis audio stream" does
        // not): the path goes beside the message, to be printed where the reason leaves it out.
        throw bytes::FileError<std::runtime_error>(
            {path}, std::string("mixer failed to load music: ") + SDL_GetError());
    }
    if (music != nullptr) {
        Mix_FreeMusic(music);
    }
    music = loaded;
}

void Mixer::playMusic() {
    Mix_PlayMusic(music, 1);
    paused = false;
}

void Mixer::pause() {
    Mix_PauseMusic();
    paused = true;
}

void Mixer::resume() {
    Mix_ResumeMusic();
    paused = false;
}

bool Mixer::isPaused() const {
    return paused;
}

void Mixer::seek(double seconds) {
    if (music == nullptr) {
        return;
    }
    // The Ogg decoder refuses a seek to the length itself (and then reads 0), so the end is the last sample.
    const double last = std::max(Mix_MusicDuration(music) - sampleSeconds, 0.0);
    const double target = std::isnan(seconds) ? 0.0 : std::clamp(seconds, 0.0, last);
    // The decoder seeks to the sample at or before the time asked; half a sample more makes it the nearest.
    const double asked = target + 0.5 * sampleSeconds;
    if (Mix_PlayingMusic() == 0) {
        // SDL_mixer seeks only the music it plays: start it there (no fade), and pause it again at once.
        if (Mix_FadeInMusicPos(music, 1, 0, asked) == -1) {
            throw std::runtime_error(std::string("mixer failed to seek: ") + SDL_GetError());
        }
        if (paused) {
            Mix_PauseMusic();
        }
    }
    // Also after a restart: the audio thread may have mixed a chunk between the start and the pause.
    if (Mix_SetMusicPosition(asked) == -1) {
        throw std::runtime_error(std::string("mixer failed to seek: ") + SDL_GetError());
    }
}

double Mixer::getMusicLength() const {
    return music == nullptr ? -1.0 : Mix_MusicDuration(music);
}

double Mixer::getMusicPosition() const {
    return Mix_GetMusicPosition(music);
}

bool Mixer::isPlaying() const {
    return Mix_PlayingMusic() != 0;
}
