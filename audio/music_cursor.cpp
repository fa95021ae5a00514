/*
 * Keeps the playing position as a frame index and copies runs of samples from there into the
 * caller's buffer. While playing is set, the position lies below the music's length; load, swap,
 * play and seek all keep this, and fill relies on it to advance on every pass. The loop stays as
 * set across a load or swap and is fitted to the current music in each fill.
 */
#include "music_cursor.h"

#include <algorithm>
#include <utility>

MusicCursor::Music MusicCursor::load(Music next) {
    std::swap(music, next);
    at = 0;
    playing = false;
    return next;
}

MusicCursor::Music MusicCursor::swap(Music next) {
    std::swap(music, next);
    // Null counts as length 0, so swapping in no music stops the playing.
    const std::int64_t length = music ? music->frames() : 0;
    if (at >= length) {
        at = length;
        playing = false;
    }
    return next;
}

void MusicCursor::play() {
    at = 0;
    playing = length() > 0;
    paused = false;
}

void MusicCursor::seek(std::int64_t frame) {
    // Empty music has no last frame, and the clamp below would get an upper bound of -1.
    if (!music || music->frames() == 0) {
        return;
    }
    at = std::clamp<std::int64_t>(frame, 0, music->frames() - 1);
    playing = true;
}

void MusicCursor::setLoop(std::int64_t first, std::int64_t end) {
    first = std::max<std::int64_t>(first, 0);
    if (end <= first) {
        loop.reset();
        return;
    }
    loop = Region{first, end};
}

MusicCursor::Wraps MusicCursor::takeWraps() {
    return std::exchange(wraps, Wraps{});
}

void MusicCursor::fill(std::int16_t* out, std::int64_t frames) {
    constexpr std::int64_t channels = MusicSamples::channels;
    std::int64_t written = 0;
    while (written < frames && music && playing && !paused) {
        const std::int64_t length = music->frames();
        // How far this stretch may go: the music's end, the loop's end from inside the loop, or the loop's
        // start from before it (where the loop takes over).
        std::int64_t until = length;
        bool wrapping = false;
        if (loop) {
            const std::int64_t end = std::min(loop->end, length);
            if (at >= loop->first && at < end) {
                until = end;
                wrapping = true;
            } else if (at < loop->first) {
                until = std::min(until, loop->first);
            }
        }
        // With the position at 90, a loop from 20 to 100 and 64 frames asked, this copies 10,
        // wraps to 20, then copies 54 and stops at 74.
        const std::int64_t count = std::min(frames - written, until - at);
        std::copy_n(music->interleaved.data() + at * channels, count * channels, out + written * channels);
        written += count;
        at += count;
        if (wrapping && at == until) {
            at = loop->first;
            ++wraps.count;
            wraps.to = loop->first;
        } else if (at >= length) {
            playing = false;
        }
    }
    std::fill(out + written * channels, out + frames * channels, std::int16_t(0));
}
