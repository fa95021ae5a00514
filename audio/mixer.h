// Mixer plays the demo's one piece of music through SDL_mixer and reports how far playback has got. That
// position is the demo's master clock: the frame loop turns it into sync rows every frame.
//
// Call order: constructor (SDL_mixer with Ogg support), openAudio (44.1 kHz, signed 16-bit little-endian,
// stereo, 1024-frame chunks), loadMusic, playMusic once everything else is built, getMusicPosition (and
// isPlaying) once a frame, destructor (frees the music, closes audio, shuts SDL_mixer down). Failures throw
// std::runtime_error with fixed messages, SDL's reason after ": " where it gives one; nothing is printed.
// All calls come from one thread; SDL_mixer plays on its own audio thread, and the position query takes the
// mixer's audio lock itself.
#pragma once

#include <SDL_mixer.h>

class Mixer {
  public:
    Mixer();
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    void openAudio();
    // Loads the music at `path`, replacing (and freeing) music loaded before.
    void loadMusic(const char* path);
    // Plays the loaded music once from its start. Failure to start is not reported: the clock then stays put.
    void playMusic();
    // Seconds from the start of the music, read fresh from the decoder on every call; -1 before any music is
    // loaded.
    double getMusicPosition() const;
    // True from playMusic until the music has played to its end (or never started): once false, the
    // position no longer moves.
    bool isPlaying() const;

  private:
    Mix_Music* music;
};
