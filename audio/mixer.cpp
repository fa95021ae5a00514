#include "mixer.h"

#include <stdexcept>
#include <string>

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
    if (Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 1024) == -1) {
        throw std::runtime_error(std::string("mixer failed to open audio: ") + SDL_GetError());
    }
}

void Mixer::loadMusic(const char* path) {
    Mix_Music* loaded = Mix_LoadMUS(path);
    if (loaded == nullptr) {
        throw std::runtime_error(std::string("mixer failed to load music: ") + SDL_GetError());
    }
    if (music != nullptr) {
        Mix_FreeMusic(music);
    }
    music = loaded;
}

void Mixer::playMusic() {
    Mix_PlayMusic(music, 1);
}

double Mixer::getMusicPosition() const {
    return Mix_GetMusicPosition(music);
}

bool Mixer::isPlaying() const {
    return Mix_PlayingMusic() != 0;
}
