/*
 * Plays music held in memory by letting SDL_mixer's audio thread pull frames out of a cursor.
 * Every playback call takes the same mutex as the audio callback, so a change falls between two
 * buffers, never inside one. Times arrive in seconds and become frames before they reach the
 * cursor. The callback holds this object's address from openAudio until the destructor.
 */
#include "memory_mixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "file_error.h"
#include "standard_error.h"

MemoryMixer::~MemoryMixer() {
    // Set only once the device is open, so a failed openAudio leaves nothing to close here.
    if (opened) {
        // Unhooking waits for a callback in progress, so none can use the cursor or the lock after
        // they are destroyed.
        Mix_HookMusic(nullptr, nullptr);
        Mix_CloseAudio();
    }
}

void MemoryMixer::openAudio() {
    int result = 0;
    {
        // ALSA's library prints eight lines of its own on a machine without a sound card before SDL gives up.
        const bytes::StandardErrorSilenced quiet;
        // No changes allowed: the hook writes the music's own frames, and SDL converts them for the device.
        result = Mix_OpenAudioDevice(MusicSamples::sampleRate, AUDIO_S16SYS, MusicSamples::channels, 1024,
                                     nullptr, 0);
    }
    if (result == -1) {
        throw NoSoundDevice(SDL_GetError());
    }
    opened = true;
    Mix_HookMusic(&MemoryMixer::fillBuffer, this);
}

void MemoryMixer::fillBuffer(void* self, Uint8* stream, int bytes) {
    auto& mixer = *static_cast<MemoryMixer*>(self);
    const std::lock_guard<std::mutex> hold(mixer.lock);
    // Two channels of two bytes make 4 bytes a frame: a request for 4096 bytes is 1024 frames.
    constexpr int frameBytes = MusicSamples::channels * int(sizeof(std::int16_t));
    mixer.cursor.fill(reinterpret_cast<std::int16_t*>(stream), bytes / frameBytes);
}

void MemoryMixer::loadMusic(const char* path) {
    std::shared_ptr<const MusicSamples> music;
    try {
        // Decoding runs before the lock is taken, so the audio thread never waits for it, and a
        // failure leaves the earlier music loaded.
        music = std::make_shared<const MusicSamples>(readMusicSamples(path));
    } catch (const std::runtime_error& error) {
        throw bytes::FileError<std::runtime_error>(
            {path}, std::string("mixer failed to load music: ") + error.what());
    }
    loadMusic(std::move(music));
}

void MemoryMixer::loadMusic(std::shared_ptr<const MusicSamples> music) {
    MusicCursor::Music replaced;
    {
        const std::lock_guard<std::mutex> hold(lock);
        replaced = cursor.load(std::move(music));
    }
    // `replaced` goes here, outside the lock, on this thread.
}

void MemoryMixer::playMusic() {
    const std::lock_guard<std::mutex> hold(lock);
    cursor.play();
}

void MemoryMixer::pause() {
    const std::lock_guard<std::mutex> hold(lock);
    cursor.pause();
}

void MemoryMixer::resume() {
    const std::lock_guard<std::mutex> hold(lock);
    cursor.resume();
}

bool MemoryMixer::isPaused() const {
    const std::lock_guard<std::mutex> hold(lock);
    return cursor.isPaused();
}

void MemoryMixer::seek(double seconds) {
    const std::lock_guard<std::mutex> hold(lock);
    cursor.seek(nearestFrame(seconds));
}

double MemoryMixer::getMusicLength() const {
    const std::lock_guard<std::mutex> hold(lock);
    // The cursor's -1 is tested before converting: as a frame it would come out as about -0.00002
    // seconds.
    return cursor.length() < 0 ? -1.0 : secondsAtFrame(cursor.length());
}

double MemoryMixer::getMusicPosition() const {
    const std::lock_guard<std::mutex> hold(lock);
    return cursor.position() < 0 ? -1.0 : secondsAtFrame(cursor.position());
}

bool MemoryMixer::isPlaying() const {
    const std::lock_guard<std::mutex> hold(lock);
    return cursor.isPlaying();
}

void MemoryMixer::swapMusic(std::shared_ptr<const MusicSamples> music) {
    MusicCursor::Music replaced;
    {
        const std::lock_guard<std::mutex> hold(lock);
        replaced = cursor.swap(std::move(music));
    }
}

void MemoryMixer::setLoop(double firstSeconds, double endSeconds) {
    const std::lock_guard<std::mutex> hold(lock);
    // Seconds 1.0 to 2.0 become frames 44100 to 88200, so 88199 is the last frame played before
    // the wrap.
    cursor.setLoop(nearestFrame(firstSeconds), nearestFrame(endSeconds));
}

void MemoryMixer::clearLoop() {
    const std::lock_guard<std::mutex> hold(lock);
    cursor.clearLoop();
}

MemoryMixer::Wraps MemoryMixer::takeWraps() {
    const std::lock_guard<std::mutex> hold(lock);
    // Reading and resetting happen under one lock, so a wrap made by the audio thread is neither
    // lost nor counted twice.
    const MusicCursor::Wraps wraps = cursor.takeWraps();
    return {wraps.count, secondsAtFrame(wraps.to)};
}
