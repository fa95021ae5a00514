// The edit mode's music at the frame, without a sound device: the cursor's loop, swap, seek and pause on
// music whose every frame says which music and which frame it is (numbered_frames.h), and the conversion
// of decoded audio to the device's format.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "music_cursor.h"
#include "music_samples.h"
#include "numbered_frames.h"

namespace {

using testaudio::Heard;
using testaudio::run;

// Silence is heard as tag 0, so the tests give their musics the tags 1 and 2.
MusicCursor::Music identity(int tag, std::int64_t frames) {
    return testaudio::numberedMusic(tag, frames);
}

// One call to the cursor, decoded to one entry a frame. The buffer holds two samples a frame and
// starts at -1, not 0, so that a part the cursor leaves unwritten does not look like silence it
// wrote.
std::vector<Heard> fill(MusicCursor& cursor, std::int64_t frames) {
    std::vector<std::int16_t> out(std::size_t(frames) * 2, std::int16_t(-1));
    cursor.fill(out.data(), frames);
    return testaudio::heardIn(out.data(), std::size_t(frames));
}

// Fills of `buffer` frames until `frames` are written, as the device asks for them.
std::vector<Heard> play(MusicCursor& cursor, std::int64_t frames, std::int64_t buffer) {
    std::vector<Heard> heard;
    while (std::int64_t(heard.size()) < frames) {
        // The last request is cut to what is left: 6000 frames in buffers of 1024 are five whole
        // ones and one of 880.
        const std::vector<Heard> more = fill(cursor, std::min(buffer, frames - std::int64_t(heard.size())));
        heard.insert(heard.end(), more.begin(), more.end());
    }
    return heard;
}

// Puts runs of frames end to end to spell out an expected output; a vector of default entries in
// it stands for silence.
std::vector<Heard> joined(std::vector<std::vector<Heard>> parts) {
    std::vector<Heard> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// The first place two hearings differ, for a message that says where rather than dumping both.
std::string firstDifference(const std::vector<Heard>& heard, const std::vector<Heard>& expected) {
    // Goes to the end of the longer one, so that a missing or surplus tail counts as a difference.
    // The size checks come first in the condition because they guard the indexing after them.
    for (std::size_t at = 0; at < std::max(heard.size(), expected.size()); ++at) {
        if (at >= heard.size() || at >= expected.size() || !(heard[at] == expected[at])) {
            std::ostringstream text;
            text << "at frame " << at << " of the output: ";
            at < heard.size() ? text << heard[at] : text << "nothing";
            text << ", expected ";
            at < expected.size() ? text << expected[at] : text << "nothing";
            return text.str();
        }
    }
    return "the same";
}

TEST(MusicCursor, PlaysEveryFrameInOrderThenSilenceOnceTheMusicEnds) {
    MusicCursor cursor;
    // The position is -1 without music, as frame 0 is a real place.
    EXPECT_EQ(cursor.position(), -1);
    std::vector<Heard> heard = fill(cursor, 16);
    EXPECT_EQ(heard, std::vector<Heard>(16)) << "no music: silence";
    cursor.load(identity(1, 5000));
    EXPECT_EQ(fill(cursor, 16), std::vector<Heard>(16)) << "loaded, not playing: silence";
    cursor.play();
    // The music ends inside the fifth buffer, after 4096 + 904 frames, so one fill has to hold
    // both music and silence.
    heard = play(cursor, 6000, 1024);
    const std::vector<Heard> expected = joined({run(1, 0, 5000), std::vector<Heard>(1000)});
    EXPECT_EQ(heard, expected) << firstDifference(heard, expected);
    EXPECT_FALSE(cursor.isPlaying());
    // At the end the position is one past the last frame, which is the length.
    EXPECT_EQ(cursor.position(), 5000);
}

TEST(MusicCursor, ALoopGoesFromItsLastFrameStraightToItsFirst) {
    const std::int64_t length = 20000;
    const struct {
        const char* what;
        // The loop runs from first up to but not including end. Playing starts at from, and frames
        // are written in fills of at most buffer.
        std::int64_t first, end, from, buffer, frames;
        std::vector<Heard> expected;
        // A wrap counts as soon as the loop's last frame is written, not when the first is heard
        // again. The loop of one frame shows it: 5, 6, 7, 7, 7, 7 reaches the end four times, the
        // last time with its final frame.
        int wraps;
    } cases[] = {
        {"a wrap inside a buffer", 1000, 5000, 4500, 1024, 1500,
         joined({run(1, 4500, 5000), run(1, 1000, 2000)}), 1},
        {"a wrap on a buffer's edge", 1000, 5000, 2952, 1024, 3072,
         joined({run(1, 2952, 5000), run(1, 1000, 2024)}), 1},
        {"many wraps in one buffer", 300, 400, 350, 1024, 300,
         joined({run(1, 350, 400), run(1, 300, 400), run(1, 300, 400), run(1, 300, 350)}), 3},
        {"a loop of one frame", 7, 8, 5, 512, 6,
         joined({run(1, 5, 8), run(1, 7, 8), run(1, 7, 8), run(1, 7, 8)}), 4},
        {"from before the loop, into it", 1000, 1500, 200, 333, 2000,
         joined({run(1, 200, 1500), run(1, 1000, 1500), run(1, 1000, 1200)}), 2},
        {"from past the loop's end, on", 1000, 1500, 1500, 1024, 3000, run(1, 1500, 4500), 0},
        {"a loop past the music's end wraps at its last frame", 19000, 25000, 19900, 256, 300,
         joined({run(1, 19900, 20000), run(1, 19000, 19200)}), 1},
        {"an empty loop is none", 1000, 1000, 990, 1024, 20, run(1, 990, 1010), 0},
    };
    for (const auto& c : cases) {
        MusicCursor cursor;
        cursor.load(identity(1, length));
        cursor.play();
        // Comes after play(), which starts again at frame 0 and would undo it.
        cursor.seek(c.from);
        cursor.setLoop(c.first, c.end);
        const std::vector<Heard> heard = play(cursor, c.frames, c.buffer);
        EXPECT_EQ(heard, c.expected) << c.what << ": " << firstDifference(heard, c.expected);
        // Taking the wraps also sets their count back to zero, as the second call below checks.
        const MusicCursor::Wraps wraps = cursor.takeWraps();
        EXPECT_EQ(wraps.count, c.wraps) << c.what;
        // Without a wrap there is no frame it went to, so only the count is checked.
        if (c.wraps > 0) {
            EXPECT_EQ(wraps.to, c.first) << c.what;
        }
        EXPECT_EQ(cursor.takeWraps().count, 0) << c.what << ": the wraps are taken once";
    }
}

TEST(MusicCursor, ALoopClearedPlaysOnAndOneSetLaterTakesOverFromInside) {
    MusicCursor cursor;
    cursor.load(identity(1, 20000));
    cursor.play();
    cursor.setLoop(0, 1000);
    // The 1500 frames are one pass of 1000 and half of the next, which leaves the cursor at frame
    // 500.
    std::vector<Heard> heard = play(cursor, 1500, 256);
    cursor.clearLoop();
    const std::vector<Heard> more = play(cursor, 1000, 256);
    heard.insert(heard.end(), more.begin(), more.end());
    // The second run joins both parts: frames 0 to 500 from the loop's second pass, then 500 to
    // 1500 with the loop cleared.
    const std::vector<Heard> expected = joined({run(1, 0, 1000), run(1, 0, 1500)});
    EXPECT_EQ(heard, expected) << firstDifference(heard, expected);
    // Set while inside: the first frame of the loop follows its last even on the first pass.
    cursor.setLoop(1000, 1600);
    // The cursor stands at 1500, inside the new loop: 100 frames take it to 1600, and the other
    // 200 start at 1000.
    const std::vector<Heard> looped = play(cursor, 300, 256);
    EXPECT_EQ(looped, joined({run(1, 1500, 1600), run(1, 1000, 1200)}));
}

TEST(MusicCursor, ASwapGoesOnFromTheFrameTheOldMusicReached) {
    // The old music has 20000 frames and no new one has that many, so the length alone tells which
    // of them swap() returned.
    const struct {
        const char* what;
        std::int64_t before;  // frames of the old music written first
        std::int64_t buffer;
        std::int64_t newLength;
        bool paused;
        std::vector<Heard> expected;  // the 500 frames after the swap (and after resuming)
    } cases[] = {
        {"playing", 1000, 333, 30000, false, run(2, 1000, 1500)},
        {"on a buffer's edge", 2048, 1024, 30000, false, run(2, 2048, 2548)},
        {"paused, then resumed", 1000, 256, 30000, true, run(2, 1000, 1500)},
        {"new music that ends sooner", 1000, 256, 1200, false,
         joined({run(2, 1000, 1200), std::vector<Heard>(300)})},
        {"new music that ends before the frame reached", 1000, 256, 800, false, std::vector<Heard>(500)},
    };
    for (const auto& c : cases) {
        MusicCursor cursor;
        cursor.load(identity(1, 20000));
        cursor.play();
        const std::vector<Heard> old = play(cursor, c.before, c.buffer);
        ASSERT_EQ(old, run(1, 0, c.before)) << c.what;
        if (c.paused) {
            cursor.pause();
            // A paused cursor writes silence and does not advance, so these 100 frames must not
            // shift where the new music goes on.
            EXPECT_EQ(fill(cursor, 100), std::vector<Heard>(100)) << c.what;
        }
        const MusicCursor::Music replaced = cursor.swap(identity(2, c.newLength));
        EXPECT_EQ(replaced->frames(), 20000) << c.what << ": the old music is handed back";
        EXPECT_EQ(cursor.isPaused(), c.paused) << c.what;
        // Called in all the cases: on a cursor that is not paused it changes nothing.
        cursor.resume();
        const std::vector<Heard> heard = play(cursor, 500, c.buffer);
        // With 1000 frames played, a new music of 1200 has 200 left before the silence, and one of
        // 800 has none.
        EXPECT_EQ(heard, c.expected) << c.what << ": " << firstDifference(heard, c.expected);
    }
}

TEST(MusicCursor, ASwapKeepsTheLoop) {
    MusicCursor cursor;
    cursor.load(identity(1, 20000));
    cursor.play();
    cursor.setLoop(1000, 2000);
    cursor.seek(1800);
    std::vector<Heard> heard = play(cursor, 100, 64);
    cursor.swap(identity(2, 20000));
    const std::vector<Heard> after = play(cursor, 300, 64);
    heard.insert(heard.end(), after.begin(), after.end());
    // The swap falls at 1900, inside the loop: the new music plays the 100 frames left to 2000,
    // then wraps to 1000 for the other 200.
    const std::vector<Heard> expected = joined({run(1, 1800, 1900), run(2, 1900, 2000), run(2, 1000, 1200)});
    EXPECT_EQ(heard, expected) << firstDifference(heard, expected);
}

TEST(MusicCursor, ASeekClampsToTheMusicAndStartsAMusicThatEnded) {
    // A seek to the length, 5000, lands on 4999, so that there is a frame left to play.
    const struct {
        std::int64_t asked;
        std::int64_t landed;
    } cases[] = {{-5, 0}, {0, 0}, {1234, 1234}, {4999, 4999}, {5000, 4999}, {1'000'000, 4999}};
    for (const auto& c : cases) {
        MusicCursor cursor;
        cursor.load(identity(1, 5000));
        cursor.play();
        // Asks for 1000 frames more than the music has, so that each seek starts from a music that
        // has ended.
        play(cursor, 6000, 1024);
        ASSERT_FALSE(cursor.isPlaying());
        cursor.seek(c.asked);
        EXPECT_TRUE(cursor.isPlaying()) << c.asked;
        EXPECT_EQ(cursor.position(), c.landed) << c.asked;
        // Reads one frame to check that the position is the frame heard next, and not just a
        // number reported.
        EXPECT_EQ(fill(cursor, 1).front(), (Heard{1, c.landed})) << c.asked;
    }
    // Never played: a seek starts it; paused, it stays paused (and silent) where it landed.
    MusicCursor cursor;
    cursor.load(identity(1, 5000));
    // The pause comes before any play and must hold through the seek that starts the music.
    cursor.pause();
    cursor.seek(300);
    EXPECT_TRUE(cursor.isPlaying());
    EXPECT_EQ(fill(cursor, 10), std::vector<Heard>(10));
    EXPECT_EQ(cursor.position(), 300);
    cursor.resume();
    EXPECT_EQ(fill(cursor, 10), run(1, 300, 310));
    // Without music a seek does nothing.
    MusicCursor empty;
    empty.seek(10);
    EXPECT_EQ(empty.position(), -1);
    EXPECT_FALSE(empty.isPlaying());
}

TEST(MusicCursor, APauseHoldsThePositionAndPlayStartsAgainFromTheStart) {
    MusicCursor cursor;
    cursor.load(identity(1, 5000));
    cursor.play();
    play(cursor, 700, 256);
    cursor.pause();
    // Eight fills while paused, none of which may advance the cursor.
    EXPECT_EQ(play(cursor, 2000, 256), std::vector<Heard>(2000));
    EXPECT_EQ(cursor.position(), 700);
    cursor.resume();
    EXPECT_EQ(fill(cursor, 3), run(1, 700, 703));
    cursor.pause();
    // Unlike resume(), play() both ends the pause and goes back to the start: the next frames are
    // 0 to 3, not 703 to 706.
    cursor.play();
    EXPECT_FALSE(cursor.isPaused());
    EXPECT_EQ(fill(cursor, 3), run(1, 0, 3));
}

TEST(MusicSamples, AudioAtTheDevicesRateIsRoundedSampleBySample) {
    // Values are multiplied by 32768, rounded to the nearest and clamped to 16 bits: 1.0 would be
    // 32768 and becomes 32767, while -1.0 just fits. The last three are fractions of one step,
    // where cutting off instead of rounding would give 0 for 0.75.
    const struct {
        float in;
        std::int16_t out;
    } cases[] = {{0.0f, 0},
                 {0.5f, 16384},
                 {-0.5f, -16384},
                 {1.0f, 32767},
                 {-1.0f, -32768},
                 {3.0f, 32767},
                 {-3.0f, -32768},
                 {0.25f / 32768.0f, 0},
                 {0.75f / 32768.0f, 1},
                 {-0.75f / 32768.0f, -1}};
    DecodedAudio decoded;
    decoded.channels = 2;
    decoded.sampleRate = 44100;
    for (const auto& c : cases) {
        // The ten values become five stereo frames. At the device's own rate nothing is resampled,
        // so they keep their count and order.
        decoded.interleaved.push_back(c.in);
    }
    const MusicSamples samples = musicSamplesOf(decoded);
    // Stops the test on a wrong size, because the loop below indexes by the number of cases.
    ASSERT_EQ(samples.interleaved.size(), std::size(cases));
    for (std::size_t at = 0; at < std::size(cases); ++at) {
        EXPECT_EQ(samples.interleaved[at], cases[at].out) << cases[at].in;
    }
}

// A mono sine at 22.05 kHz comes out at 44.1 kHz in stereo: twice the frames (as long as it was), both
// sides the same, the same pitch (counted by its rising zero crossings over the first 0.9 s, before the
// silence SDL's resampler leaves at the end).
TEST(MusicSamples, OtherRatesAndChannelCountsAreConvertedToTheDevicesFormat) {
    DecodedAudio decoded;
    decoded.channels = 1;
    decoded.sampleRate = 22050;
    // One second of a 300 Hz tone at half the device's rate.
    for (int frame = 0; frame < 22050; ++frame) {
        decoded.interleaved.push_back(0.5f * float(std::sin(2.0 * M_PI * 300.0 * frame / 22050.0)));
    }
    const MusicSamples samples = musicSamplesOf(decoded);
    EXPECT_EQ(samples.frames(), 44100);
    int crossings = 0;
    // Starts at 1 because each step looks back at the frame before.
    for (std::int64_t frame = 1; frame < samples.frames(); ++frame) {
        // Frame 39690 is 0.9 s at 44100 Hz, by which a 300 Hz tone has risen through zero about
        // 270 times. A tone played at the wrong speed would give half or twice that.
        if (frame == 39690) {
            EXPECT_NEAR(crossings, 270, 1);
        }
        const std::int16_t left = samples.interleaved[std::size_t(2 * frame)];
        EXPECT_EQ(left, samples.interleaved[std::size_t(2 * frame + 1)]) << "at frame " << frame;
        // Index 2 * frame - 2 is the left sample of the previous frame; a crossing is a step from
        // below zero to zero or above.
        if (samples.interleaved[std::size_t(2 * frame - 2)] < 0 && left >= 0) {
            ++crossings;
        }
    }
}

TEST(MusicSamples, TheNearestFrameOfATime) {
    // The two fractions are 0.495 and 1.6 frames, which round to 0 and 2. Negative times stay
    // negative, NaN gives 0, and huge times stop at a thousand million seconds, whose frame number
    // still fits in 64 bits.
    const struct {
        double seconds;
        std::int64_t frame;
    } cases[] = {{0.0, 0},       {1.0, 44100},      {0.5 / 44100.0 * 0.99, 0},         {1.6 / 44100.0, 2},
                 {-1.0, -44100}, {std::nan(""), 0}, {1e300, std::int64_t(1e9) * 44100}};
    for (const auto& c : cases) {
        EXPECT_EQ(nearestFrame(c.seconds), c.frame) << c.seconds;
    }
    // Going from a frame to seconds and back must give the same frame, although the seconds are
    // rounded in a double.
    EXPECT_EQ(nearestFrame(secondsAtFrame(123456)), 123456);
}

}  // namespace
