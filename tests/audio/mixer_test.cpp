/*
 * Runs the Ogg writer and the mixer on real files, with SDL's dummy driver standing in for a sound
 * card. The music is written first by writeOggVorbis, under names without a folder; a Mixer then
 * opens the audio, loads the file, and is played, paused or sought while its position is read
 * back. The audio thread moves that position in real time, so checks made during play have loose
 * bounds, and tight ones wait until the music is paused or has ended.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "file_error.h"
#include "mixer.h"
#include "ogg_writer.h"
#include "stop_request.h"
#include "temporary_folder.h"

namespace {

class MixerTest : public testsupport::ScratchDirectoryTest {
  protected:
    // SDL reads the driver's name when its audio subsystem starts, so it is set before a test body
    // makes a mixer. Setting it for each test also replaces the unknown driver name that the test
    // of a failing device leaves in the environment.
    void SetUp() override {
        // The dummy driver consumes samples at real-time pace without a sound card.
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        // This override replaces the base's set-up, which therefore has to be called by hand.
        ScratchDirectoryTest::SetUp();
    }
};

// What the Vorbis decoder says of a file: its rate is in Hz, its length that of the whole file.
struct OggInfo {
    double seconds;
    long rate;
    int channels;
};

// A file that cannot be opened reads as empty, without an error.
std::vector<unsigned char> readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

OggInfo readOggInfo(const std::string& path) {
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) {
        throw std::runtime_error("not an Ogg Vorbis file: " + path);
    }
    // The -1 means the current stream to ov_info and the whole file to ov_time_total. The info
    // belongs to the decoder, so its values are copied out before ov_clear frees it.
    const vorbis_info* info = ov_info(&file, -1);
    const OggInfo result{ov_time_total(&file, -1), info->rate, info->channels};
    ov_clear(&file);
    return result;
}

TEST_F(MixerTest, TheOggWriterWritesTheLengthRateAndChannelsAsked) {
    // The last case has no frames at all: it must still give a file that the decoder opens, with
    // its rate and channels.
    const struct {
        double seconds;
        int rate;
        int channels;
    } cases[] = {{0.5, 44100, 2}, {1.25, 22050, 1}, {0.0, 44100, 2}};
    for (const auto& c : cases) {
        OggSettings settings;
        settings.sampleRate = c.rate;
        settings.channels = c.channels;
        settings.signal = [](double time, int channel) {
            return channel == 0 ? 0.5f * std::sin(900.0f * time) : 0.0f;
        };
        writeOggVorbis("out.ogg", c.seconds, settings);
        const OggInfo info = readOggInfo("out.ogg");
        // A millisecond is about 44 frames at 44100 Hz and 22 at 22050 Hz.
        EXPECT_NEAR(info.seconds, c.seconds, 1e-3) << c.seconds << " s";
        EXPECT_EQ(info.rate, c.rate);
        EXPECT_EQ(info.channels, c.channels);
    }
}

TEST_F(MixerTest, TheOggWriterReportsWhatItCannotDo) {
    // Three kinds of refusal, all of the same exception type: a folder that does not exist,
    // settings with no channels, and a negative length.
    EXPECT_THROW(writeOggVorbis("no/such/folder/out.ogg", 0.1), std::runtime_error);
    OggSettings noChannels;
    noChannels.channels = 0;
    EXPECT_THROW(writeOggVorbis("out.ogg", 0.1, noChannels), std::runtime_error);
    EXPECT_THROW(writeOggVorbis("out.ogg", -1.0), std::runtime_error);
}

// The signal asks for the stop itself, at a known frame: the writer ends within its next buffer of 1024
// frames, and the file written before is still there, unchanged.
TEST_F(MixerTest, TheOggWriterStopsWithinABufferAndLeavesTheFileBeforeAsItWas) {
    writeOggVorbis("out.ogg", 0.5);
    const std::vector<unsigned char> before = readWhole("out.ogg");
    // The first and the last frame of the first buffer, the first frame of the second, and one in
    // the middle of a later buffer.
    for (const long stopAt : {0L, 1023L, 1024L, 30000L}) {
        std::stop_source source;
        long lastAsked = -1;
        OggSettings settings;
        settings.stop = source.get_token();
        settings.signal = [&](double time, int) {
            // The signal is given seconds, so the frame number is got back by rounding; a plain
            // cast could fall one short.
            lastAsked = std::lround(time * 44100.0);
            if (lastAsked == stopAt) {
                source.request_stop();
            }
            return 0.1f;
        };
        EXPECT_THROW(writeOggVorbis("out.ogg", 2.0, settings), bytes::WorkStopped) << stopAt;
        // The bound is the end of the buffer that holds the stop: 1023 allows frames up to 1023,
        // 1024 allows up to 2047, and 30000 allows up to 30719.
        EXPECT_LT(lastAsked, (stopAt / 1024 + 1) * 1024) << "frames made after the stop at " << stopAt;
        EXPECT_TRUE(readWhole("out.ogg") == before) << stopAt;
        // One entry means out.ogg alone: a partly written file left under another name would make
        // it two.
        EXPECT_EQ(
            std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 1)
            << "a file left beside out.ogg";
    }
}

TEST_F(MixerTest, PlaysTheMusicAndItsPositionFollowsTheWallClock) {
    writeOggVorbis("music.ogg", 4.0);
    Mixer mixer;
    mixer.openAudio();
    mixer.loadMusic("music.ogg");
    EXPECT_NEAR(mixer.getMusicPosition(), 0.0, 1e-9) << "loaded music stays at its start until played";

    mixer.playMusic();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    // The position is read before the clock, so a delay between the two reads only makes the upper
    // bound looser.
    const double position = mixer.getMusicPosition();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Loose bounds: the audio thread runs ahead by up to a few buffers and a loaded machine delays it.
    EXPECT_GT(position, 0.5 * elapsed);
    EXPECT_LT(position, elapsed + 0.3);

    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_GT(mixer.getMusicPosition(), position) << "the position advances with playback";
}

TEST_F(MixerTest, PlayingEndsWithTheMusicWhosePositionThenStaysAtItsEnd) {
    writeOggVorbis("short.ogg", 0.3);
    Mixer mixer;
    mixer.openAudio();
    mixer.loadMusic("short.ogg");
    EXPECT_FALSE(mixer.isPlaying()) << "loaded music is silent until played";
    mixer.playMusic();
    EXPECT_TRUE(mixer.isPlaying());
    // Polls instead of sleeping for a fixed time, so a slow machine gets up to 5 s and a fast one
    // does not wait for it.
    for (int wait = 0; wait < 100 && mixer.isPlaying(); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_FALSE(mixer.isPlaying()) << "0.3 s of music still playing after 5 s";
    const double last = mixer.getMusicPosition();
    EXPECT_NEAR(last, 0.3, 0.05);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Exact equality is right here: once the music has ended, nothing may move the position.
    EXPECT_EQ(mixer.getMusicPosition(), last);
}

// SDL's reason names a file it cannot open, not one it cannot decode: the path is printed once either way.
TEST_F(MixerTest, AMissingOrBrokenFileThrowsSdlsReasonWithThePathBeside) {
    Mixer mixer;
    mixer.openAudio();
    // The first four bytes are the mark that opens an Ogg page, but no complete page follows, so
    // the file opens and then fails to decode.
    writeBytes("broken.ogg", {'O', 'g', 'g', 'S', 0, 1, 2, 3});
    const struct {
        const char* path;
        bool reasonNamesIt;
    } cases[] = {{"missing.ogg", true}, {"broken.ogg", false}};
    for (const auto& c : cases) {
        try {
            mixer.loadMusic(c.path);
            ADD_FAILURE() << c.path << ": no exception";
        } catch (const std::runtime_error& error) {
            // SDL keeps only its latest error, so it is copied before anything else can call SDL
            // and replace it.
            const std::string reason = SDL_GetError();
            EXPECT_FALSE(reason.empty()) << c.path;
            EXPECT_EQ(reason.find(c.path) != std::string::npos, c.reasonNamesIt) << reason;
            EXPECT_EQ(std::string(error.what()), "mixer failed to load music: " + reason) << c.path;
            // A cast to a reference throws std::bad_cast when the exception carries no file
            // context, which fails the test too.
            EXPECT_EQ(dynamic_cast<const bytes::FileContext&>(error).path(), c.path);
            // The description adds the path only where the reason lacks it: nothing is added for
            // missing.ogg, and ": broken.ogg" for the other.
            EXPECT_EQ(bytes::describeError(error),
                      std::string(error.what()) + (c.reasonNamesIt ? "" : std::string(": ") + c.path));
        }
    }
}

TEST_F(MixerTest, AnAudioDeviceThatCannotOpenThrowsWithSdlsReason) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // The audio subsystem that earlier mixers started outlives them and would keep its driver.
    for (int started = 0; started < 16 && SDL_WasInit(SDL_INIT_AUDIO) != 0; ++started) {
        // SDL counts how often a subsystem was started, so it takes one quit for each start; the
        // bound of 16 keeps the loop finite.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    Mixer mixer;
    try {
        mixer.openAudio();
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        // The message is fixed, unlike that of a failed load: SDL's own words are kept apart, in
        // reason().
        EXPECT_STREQ(error.what(), "mixer failed to open audio");
        EXPECT_FALSE(dynamic_cast<const NoSoundDevice&>(error).reason().empty());
    }
}

TEST_F(MixerTest, LoadingAgainReplacesTheMusic) {
    writeOggVorbis("short.ogg", 0.2);
    writeOggVorbis("long.ogg", 2.0);
    Mixer mixer;
    mixer.openAudio();
    mixer.loadMusic("short.ogg");
    mixer.loadMusic("long.ogg");
    mixer.playMusic();
    // Twice the length of the shorter music, which leaves about 0.2 s for a late start of the
    // audio thread.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_GT(mixer.getMusicPosition(), 0.2) << "the longer music plays past the end of the shorter one";
}

// One sample of the written music and of the mixer's output. A seek lands on the nearest sample, so the
// position reads back within half of one (plus the rounding of seconds in a double).
constexpr double oneSample = 1.0 / 44100.0;
constexpr double halfASample = 0.5 * oneSample + 1e-12;

void sleepFor(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Waits until the music has played to its end.
void playToTheEnd(const Mixer& mixer) {
    // At most 100 waits of 50 ms. The assertion after the loop leaves only this helper, so the
    // calling test goes on after a failure.
    for (int wait = 0; wait < 100 && mixer.isPlaying(); ++wait) {
        sleepFor(50);
    }
    ASSERT_FALSE(mixer.isPlaying()) << "still playing after 5 s";
}

TEST_F(MixerTest, ASeekLandsOnTheSampleNearestItsTarget) {
    writeOggVorbis("music.ogg", 4.0);
    Mixer mixer;
    mixer.openAudio();
    mixer.loadMusic("music.ogg");
    EXPECT_NEAR(mixer.getMusicLength(), 4.0, oneSample);
    // Played and paused at once, so that the audio thread cannot move the position between a seek
    // and the reading of it.
    mixer.playMusic();
    mixer.pause();
    // Forwards, backwards, to the start and to the last sample, then 64 times off any sample or block.
    std::vector<double> targets = {1.0, 0.5, 3.0, 2.0, 0.0, 4.0 - oneSample, 0.0001};
    for (int step = 1; step <= 64; ++step) {
        // Multiples of the golden ratio's fraction, wrapped at 3.99 s, spread over the music
        // without repeating: step 1 gives 0.618 and step 7 gives 4.326 - 3.99 = 0.336.
        targets.push_back(std::fmod(step * 0.6180339887, 3.99));
    }
    double worst = 0.0;
    for (double target : targets) {
        mixer.seek(target);
        worst = std::max(worst, std::abs(mixer.getMusicPosition() - target));
        EXPECT_NEAR(mixer.getMusicPosition(), target, halfASample) << target;
    }
    // Goes into the test report, in samples; with the checks above passed it is about 0.5 at most.
    RecordProperty("worst_seek_error_in_samples", std::to_string(worst / oneSample));
    // Playing, the audio thread may mix one more chunk (1024 frames, 23 ms) before the position is read.
    mixer.resume();
    for (double target : {2.5, 1.0}) {
        mixer.seek(target);
        const double position = mixer.getMusicPosition();
        // The position may start up to half a sample below the target, because the seek rounds.
        // The upper bound of 0.1 s is 4410 frames, or a little over four chunks.
        EXPECT_GE(position, target - oneSample) << target;
        EXPECT_LT(position, target + 0.1) << target;
    }
}

TEST_F(MixerTest, PauseHoldsThePositionAndResumeMovesItOn) {
    writeOggVorbis("music.ogg", 4.0);
    Mixer mixer;
    mixer.openAudio();
    mixer.loadMusic("music.ogg");
    mixer.playMusic();
    EXPECT_FALSE(mixer.isPaused());
    sleepFor(300);
    mixer.pause();
    EXPECT_TRUE(mixer.isPaused());
    EXPECT_TRUE(mixer.isPlaying()) << "paused music is still the music playing";
    const double held = mixer.getMusicPosition();
    // Shows that the music really moved before the pause; a position stuck at 0 would pass the
    // equality below.
    EXPECT_GT(held, 0.1);
    sleepFor(200);
    EXPECT_EQ(mixer.getMusicPosition(), held) << "200 ms of wall time while paused";

    mixer.resume();
    EXPECT_FALSE(mixer.isPaused());
    sleepFor(300);
    EXPECT_GT(mixer.getMusicPosition(), held + 0.1);
}

TEST_F(MixerTest, ASeekWhilePausedStaysPausedAtItsTarget) {
    writeOggVorbis("music.ogg", 4.0);
    Mixer mixer;
    mixer.openAudio();
    mixer.loadMusic("music.ogg");
    mixer.playMusic();
    sleepFor(100);
    mixer.pause();
    mixer.seek(2.0);
    sleepFor(200);
    EXPECT_TRUE(mixer.isPaused());
    // Sleeping 200 ms first gives the audio thread time to run on from the target, if the seek had
    // ended the pause.
    EXPECT_NEAR(mixer.getMusicPosition(), 2.0, oneSample);

    mixer.resume();
    sleepFor(300);
    EXPECT_GT(mixer.getMusicPosition(), 2.1);
}

TEST_F(MixerTest, ASeekOutsideTheMusicClampsToItsStartOrItsLength) {
    writeOggVorbis("music.ogg", 1.5);
    Mixer mixer;
    mixer.openAudio();
    mixer.loadMusic("music.ogg");
    const double length = mixer.getMusicLength();
    mixer.playMusic();
    mixer.pause();
    // The decoder refuses the length itself: the end is the last sample, one short of it.
    const double last = length - oneSample;
    const double infinity = std::numeric_limits<double>::infinity();
    // For 1.5 s there are 66150 samples, so the last is number 66149. NaN compares false with
    // everything and needs its own outcome, which is the start.
    const struct {
        double asked;
        double expected;
    } cases[] = {{length, last},   {length + 1.0, last}, {1e9, last},
                 {infinity, last}, {-1.0, 0.0},          {std::numeric_limits<double>::quiet_NaN(), 0.0}};
    for (const auto& c : cases) {
        mixer.seek(c.asked);
        EXPECT_NEAR(mixer.getMusicPosition(), c.expected, halfASample) << c.asked;
        EXPECT_TRUE(mixer.isPaused()) << c.asked;
    }
    // Playing on from the clamped position must still reach the end, where the position reads the
    // full length and no longer the last sample.
    mixer.seek(length);
    mixer.resume();
    playToTheEnd(mixer);
    EXPECT_NEAR(mixer.getMusicPosition(), length, oneSample) << "resumed at its last sample, the music ends";
}

TEST_F(MixerTest, ASeekAfterTheEndOrBeforeThePlayStartsTheMusicThere) {
    writeOggVorbis("short.ogg", 0.5);
    // All four combinations, since a seek has to start the music from either silent state and
    // leave the pause as it was.
    const struct {
        bool played;  // played to the end first, or never played
        bool paused;
    } cases[] = {{true, false}, {true, true}, {false, false}, {false, true}};
    for (const auto& c : cases) {
        Mixer mixer;
        mixer.openAudio();
        mixer.loadMusic("short.ogg");
        if (c.played) {
            mixer.playMusic();
            playToTheEnd(mixer);
        }
        // Nothing is playing at this point in any of the cases, yet the pause must be remembered
        // until after the seek.
        if (c.paused) {
            mixer.pause();
        }
        mixer.seek(0.1);
        EXPECT_TRUE(mixer.isPlaying()) << c.played << c.paused;
        EXPECT_EQ(mixer.isPaused(), c.paused) << c.played << c.paused;
        sleepFor(200);
        if (c.paused) {
            EXPECT_NEAR(mixer.getMusicPosition(), 0.1, oneSample) << c.played << c.paused;
            mixer.resume();
            sleepFor(200);
        }
        // From 0.1 s and after 200 ms of play, 0.2 s asks for only half of the time slept.
        EXPECT_GT(mixer.getMusicPosition(), 0.2) << c.played << c.paused;
        playToTheEnd(mixer);
        EXPECT_NEAR(mixer.getMusicPosition(), 0.5, 0.05) << "and plays to the end again";
    }
}

TEST_F(MixerTest, WithoutMusicASeekDoesNothing) {
    Mixer mixer;
    mixer.openAudio();
    // The length is -1 when there is no music, which tells it from a music of no length.
    EXPECT_EQ(mixer.getMusicLength(), -1.0);
    mixer.seek(1.0);
    EXPECT_FALSE(mixer.isPlaying());
}

}  // namespace
