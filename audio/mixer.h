// Mixer plays the demo's one piece of music through SDL_mixer and reports how far playback has got. That
// position is the demo's master clock: the frame loop turns it into sync rows every frame.
//
// Call order: constructor (SDL_mixer with Ogg support), openAudio (44.1 kHz, signed 16-bit little-endian,
// stereo, 1024-frame chunks), loadMusic, playMusic once everything else is built, getMusicPosition (and
// isPlaying) once a frame, destructor (frees the music, closes audio, shuts SDL_mixer down). The edit mode
// also pauses, resumes and seeks the music between frames; the show played straight through never does.
// Failures throw std::runtime_error with fixed messages: "mixer failed to init", "mixer failed to open
// audio" (NoSoundDevice, SDL's reason beside it), "mixer failed to load music: " followed by SDL's reason
// (as a bytes::FileError with the music's path beside it, file_error.h); nothing is printed. All calls come
// from one thread; SDL_mixer plays on its own audio thread, and the position query takes the mixer's audio
// lock itself.
#pragma once

#include <SDL_mixer.h>

#include <stdexcept>
#include <string>

// openAudio's failure: no sound device could be opened. Its message is the mixer's fixed one alone; `reason`
// is SDL's, for a caller that says it its own way.
class NoSoundDevice : public std::runtime_error {
  public:
    explicit NoSoundDevice(const std::string& reason)
        : std::runtime_error("mixer failed to open audio"), why(reason) {}
    const std::string& reason() const { return why; }

  private:
    std::string why;
};

class Mixer {
  public:
    Mixer();
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Throws NoSoundDevice. What the sound library underneath prints while it looks for a device (ALSA's
    // complaints when there is none) is kept off standard error: SDL's reason says what matters.
    void openAudio();
    // Loads the music at `path`, replacing (and freeing) music loaded before.
    void loadMusic(const char* path);
    // Plays the loaded music once from its start, not paused. Failure to start is not reported: the clock
    // then stays put.
    void playMusic();
    // Pausing holds the position (and the music's sound) until resume; a pause outlasts seeks and ends with
    // resume or playMusic. Both are harmless when already in that state.
    void pause();
    void resume();
    bool isPaused() const;
    // Moves the music to `seconds`, clamped to 0 and the music's last sample (its length less one sample;
    // NaN counts as 0), so that getMusicPosition reads its nearest sample (within half a sample). Music not
    // playing (played to its end, or never started) starts again there, still paused when paused. Throws
    // "mixer failed to seek: REASON" when SDL_mixer cannot; without loaded music it does nothing.
    void seek(double seconds);
    // The music's length in seconds; -1 before any music is loaded.
    double getMusicLength() const;
    // Seconds from the start of the music, read fresh from the decoder on every call; -1 before any music is
    // loaded.
    double getMusicPosition() const;
    // True from playMusic until the music has played to its end (or never started): once false, the
    // position no longer moves.
    bool isPlaying() const;

  private:
    Mix_Music* music;
    // SDL_mixer's own flag is cleared by every Mix_PlayMusic, which a seek after the end needs.
    bool paused = false;
};
