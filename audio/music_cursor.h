// What the edit mode's mixer plays next (memory_mixer.h), as plain logic on frame counts with no device, so
// that what it does to the sample is tested without sound: the music (shared, never changed), the frame
// that plays next, whether it plays, whether it is paused, the loop region and the wraps made since they
// were last taken. fill writes the next frames as the audio device asks for them.
//
// The loop region [first, end) repeats: once frame end - 1 has been written, frame first comes next, in the
// same fill. Only a position inside the region wraps; one before it plays into it and then wraps, one at or
// past its end plays on (a seek away from a looped section, whose own region comes a moment later, never
// jumps back). A region past the music's end wraps at the music's last frame. A swap replaces the music
// between two fills, keeping the position: the first frame written from the new music is the one after
// the last written from the old.
//
// Call order: load, then play; then any of the others in any order. Not thread-safe: the mixer holds its
// lock around every call. fill allocates and frees nothing (a replaced music is handed back to the caller,
// to be dropped outside the lock), so it may run on the audio thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "music_samples.h"

class MusicCursor {
  public:
    using Music = std::shared_ptr<const MusicSamples>;

    // The music to play, from its start, not yet playing; returns the music it replaces.
    Music load(Music music);
    // The music to play on from the same frame, playing and paused as before; returns the music it
    // replaces. A position past the new music's end ends the playing.
    Music swap(Music music);
    // Plays the music from its start, not paused.
    void play();
    // A pause holds the position (fill writes silence) until resume; it outlasts seeks and ends with resume
    // or play.
    void pause() { paused = true; }
    void resume() { paused = false; }
    bool isPaused() const { return paused; }
    // Moves to `frame`, clamped to the music's first and last frames; music not playing (played to its end,
    // or never started) plays again from there, still paused when paused. Without music, nothing.
    void seek(std::int64_t frame);
    // The frame that plays next (the music's length once it has played to its end); -1 without music.
    std::int64_t position() const { return music ? at : -1; }
    // Frames; -1 without music.
    std::int64_t length() const { return music ? music->frames() : -1; }
    // From play (or a seek that starts it) until the music has played to its end.
    bool isPlaying() const { return playing; }

    // An empty region (end at or before first) is no loop.
    void setLoop(std::int64_t first, std::int64_t end);
    void clearLoop() { loop.reset(); }

    struct Wraps {
        int count = 0;        // wraps since they were taken last
        std::int64_t to = 0;  // the frame the latest went back to: its region's first frame
    };
    Wraps takeWraps();

    // Writes the next `frames` stereo frames to `out` (L R L R ...), silence where nothing plays, and moves
    // on by what it played.
    void fill(std::int16_t* out, std::int64_t frames);

  private:
    struct Region {
        std::int64_t first = 0;
        std::int64_t end = 0;
    };

    Music music;
    std::int64_t at = 0;
    bool playing = false;
    bool paused = false;
    std::optional<Region> loop;
    Wraps wraps;
};
