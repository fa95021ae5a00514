// The edit mode's music player: the music decoded whole into memory (music_samples.h) and played through
// SDL_mixer's music hook (Mix_HookMusic), so that its position, a seek, the loop region and a swap to new
// music are exact counts of frames (music_cursor.h), changed under one lock that the audio thread takes
// around each buffer it fills. Beside Mixer (mixer.h), which the play mode keeps: the calls they share
// mean the same, with getMusicPosition the frames handed to the device so far; what is added is a swap
// that goes on at the frame reached, a loop the music wraps by itself at the frame, and the count of wraps.
//
// Call order: constructor, openAudio (44.1 kHz, signed 16-bit, stereo, 1024-frame chunks, exactly: SDL
// converts for a device that wants another format, so the frames written are the music's own), loadMusic,
// playMusic once everything else is built; then, from the one thread that owns it, pause, resume, seek,
// swapMusic, setLoop, clearLoop, takeWraps and the queries in any order; destructor (unhooks the music,
// closes the audio). Nothing is printed.
//
// Memory: the music playing, 4 bytes a frame (the show's 142 s: 25 MB); during a swap the old music is
// freed by swapMusic's caller, on its thread, never on the audio thread.
//
// Failures throw: NoSoundDevice "mixer failed to open audio" (mixer.h), and "mixer failed to load music:
// REASON" with the reader's reason (as a bytes::FileError with the music's path beside it, file_error.h).
#pragma once

#include <memory>
#include <mutex>

#include "mixer.h"
#include "music_cursor.h"

class MemoryMixer {
  public:
    MemoryMixer() = default;
    ~MemoryMixer();
    MemoryMixer(const MemoryMixer&) = delete;
    MemoryMixer& operator=(const MemoryMixer&) = delete;

    // Throws NoSoundDevice; ALSA's complaints when there is no sound card are kept off standard error.
    void openAudio();
    // Decodes the music at `path` whole (the show's music: about half a second) and loads it, replacing
    // the music loaded before; not playing until playMusic.
    void loadMusic(const char* path);
    // The same with music decoded already.
    void loadMusic(std::shared_ptr<const MusicSamples> music);
    void playMusic();
    // As Mixer's: a pause holds the position and silences the music until resume, outlasting seeks.
    void pause();
    void resume();
    bool isPaused() const;
    // As Mixer's: to the frame nearest `seconds`, clamped to the first and the last frame (NaN: 0); music
    // not playing starts again there, still paused when paused; without music, nothing.
    void seek(double seconds);
    // Seconds; -1 before any music is loaded.
    double getMusicLength() const;
    // The frames handed to the device so far, in seconds; -1 before any music is loaded.
    double getMusicPosition() const;
    bool isPlaying() const;

    // New music from the frame the old one has reached: the device's next buffer goes on with the new
    // music's frame there, nothing played twice, nothing left out. Paused or playing as before; a position
    // past the new music's end ends it.
    void swapMusic(std::shared_ptr<const MusicSamples> music);
    // Repeats from `firstSeconds` to `endSeconds` (each at its nearest frame): after the frame before the
    // end, the first frame plays next, in the same buffer. Only music inside the region wraps
    // (music_cursor.h).
    void setLoop(double firstSeconds, double endSeconds);
    void clearLoop();
    // The wraps made since the last call, and the seconds the latest went back to.
    struct Wraps {
        int count = 0;
        double toSeconds = 0.0;
    };
    Wraps takeWraps();

  private:
    static void fillBuffer(void* self, Uint8* stream, int bytes);

    mutable std::mutex lock;  // held by the audio thread while it fills a buffer
    MusicCursor cursor;       // guarded by lock
    bool opened = false;
};
