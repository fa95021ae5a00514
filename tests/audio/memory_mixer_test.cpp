// The memory mixer through a real SDL audio device: SDL's disk driver, which takes the frames at real-time
// pace and writes every one it was given to a file. Played music whose frames number themselves
// (numbered_frames.h), the file shows the loop wrapping from its last frame to its first and a swap going
// on at the frame reached, with nothing heard twice and nothing left out.
#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "file_error.h"
#include "memory_mixer.h"
#include "numbered_frames.h"
#include "ogg_writer.h"
#include "temporary_folder.h"

namespace {

using testaudio::Heard;

void pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A stretch of one music's frames one after another (tag 0: silence).
struct Stretch {
    int tag = 0;
    std::int64_t from = 0;
    std::int64_t to = 0;  // past the last
};

std::ostream& operator<<(std::ostream& out, const Stretch& stretch) {
    return out << "music " << stretch.tag << " " << stretch.from << " to " << stretch.to;
}

std::string describe(const std::vector<Stretch>& stretches) {
    std::ostringstream text;
    for (const Stretch& stretch : stretches) {
        text << "\n  " << stretch;
    }
    return text.str();
}

class MemoryMixerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", recording.c_str(), 1);
    }

    // What the device was given, as stretches; call after the mixer is gone (the file is then complete).
    std::vector<Stretch> recorded() const {
        std::ifstream in(recording, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::vector<std::int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        std::vector<Stretch> stretches;
        for (const Heard& heard : testaudio::heardIn(samples.data(), samples.size() / 2)) {
            const bool goesOn = !stretches.empty() && stretches.back().tag == heard.tag &&
                                (heard.tag == 0 || stretches.back().to == heard.frame);
            if (goesOn) {
                ++stretches.back().to;
            } else {
                stretches.push_back({heard.tag, heard.frame, heard.frame + 1});
            }
        }
        return stretches;
    }

    testsupport::TemporaryFolder folder{"memory-mixer"};
    const std::string recording = folder.file("played.raw");
};

TEST_F(MemoryMixerTest, TheLoopGoesFromItsLastFrameStraightToItsFirstInTheDevicesFrames) {
    MemoryMixer::Wraps wraps;
    {
        MemoryMixer mixer;
        mixer.openAudio();
        mixer.loadMusic(testaudio::numberedMusic(1, 200000));
        mixer.setLoop(secondsAtFrame(3000), secondsAtFrame(9000));
        mixer.playMusic();
        pause(600);
        // Paused before the wraps are taken, so that the file holds exactly the wraps counted.
        mixer.pause();
        pause(100);
        wraps = mixer.takeWraps();
    }
    std::vector<Stretch> music = recorded();
    std::erase_if(music, [](const Stretch& stretch) { return stretch.tag == 0; });
    ASSERT_GE(music.size(), 3u) << describe(recorded());
    EXPECT_EQ(music.front().from, 0) << describe(music);
    EXPECT_EQ(music.front().to, 9000) << describe(music);
    for (std::size_t at = 1; at < music.size(); ++at) {
        EXPECT_EQ(music[at].from, 3000) << "stretch " << at << describe(music);
        if (at + 1 < music.size()) {
            EXPECT_EQ(music[at].to, 9000) << "stretch " << at << describe(music);
        }
    }
    EXPECT_EQ(wraps.count, int(music.size()) - 1);
    EXPECT_EQ(nearestFrame(wraps.toSeconds), 3000);
    // Nothing between the stretches but the silence before the play and after the pause.
    const std::vector<Stretch> all = recorded();
    for (std::size_t at = 1; at + 1 < all.size(); ++at) {
        EXPECT_NE(all[at].tag, 0) << "silence inside the music" << describe(all);
    }
}

TEST_F(MemoryMixerTest, ASwapGoesOnAtTheFrameTheOldMusicReached) {
    double before = 0.0, after = 0.0;
    {
        MemoryMixer mixer;
        mixer.openAudio();
        mixer.loadMusic(testaudio::numberedMusic(1, 200000));
        mixer.playMusic();
        pause(250);
        before = mixer.getMusicPosition();
        mixer.swapMusic(testaudio::numberedMusic(2, 200000));
        after = mixer.getMusicPosition();
        pause(250);
        mixer.pause();
        pause(100);
    }
    EXPECT_GE(after, before);
    EXPECT_LT(after - before, 0.05) << "the swap moved the position";
    std::vector<Stretch> all = recorded();
    std::vector<Stretch> music = all;
    std::erase_if(music, [](const Stretch& stretch) { return stretch.tag == 0; });
    ASSERT_EQ(music.size(), 2u) << describe(all);
    EXPECT_EQ(music[0].tag, 1);
    EXPECT_EQ(music[0].from, 0);
    EXPECT_EQ(music[1].tag, 2);
    EXPECT_EQ(music[1].from, music[0].to) << "the new music did not go on from the frame reached";
    EXPECT_GT(music[0].to, 0);
    // Whether the device was already asking for sound when the music started, and whether it asked again
    // after the pause, is the machine's timing; between the two musics there must be nothing.
    const auto old =
        std::find_if(all.begin(), all.end(), [](const Stretch& stretch) { return stretch.tag == 1; });
    ASSERT_TRUE(old != all.end() && old + 1 != all.end()) << describe(all);
    EXPECT_EQ((old + 1)->tag, 2) << "silence inside the music" << describe(all);
}

TEST_F(MemoryMixerTest, ASeekLandsOnTheNearestFrameAndAPauseHoldsIt) {
    std::int64_t paused = 0;
    {
        MemoryMixer mixer;
        EXPECT_EQ(mixer.getMusicPosition(), -1.0);
        EXPECT_EQ(mixer.getMusicLength(), -1.0);
        mixer.openAudio();
        mixer.loadMusic(testaudio::numberedMusic(1, 200000));
        EXPECT_DOUBLE_EQ(mixer.getMusicLength(), 200000.0 / 44100.0);
        mixer.pause();
        mixer.seek(secondsAtFrame(50000) + 0.4 / 44100.0);
        EXPECT_TRUE(mixer.isPaused());
        EXPECT_TRUE(mixer.isPlaying());
        EXPECT_EQ(nearestFrame(mixer.getMusicPosition()), 50000);
        pause(200);
        EXPECT_EQ(nearestFrame(mixer.getMusicPosition()), 50000) << "moved while paused";
        mixer.resume();
        const auto started = std::chrono::steady_clock::now();
        pause(400);
        const double played = mixer.getMusicPosition() - secondsAtFrame(50000);
        const double waited =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // The device takes a buffer or two ahead of the clock.
        EXPECT_NEAR(played, waited, 0.1);
        mixer.pause();
        pause(100);
        paused = nearestFrame(mixer.getMusicPosition());
    }
    std::vector<Stretch> music = recorded();
    std::erase_if(music, [](const Stretch& stretch) { return stretch.tag == 0; });
    ASSERT_EQ(music.size(), 1u) << describe(recorded());
    EXPECT_EQ(music[0].from, 50000);
    EXPECT_EQ(music[0].to, paused) << "the position is what the device was given";
}

TEST_F(MemoryMixerTest, AFileIsDecodedWholeAndOneThatCannotBeReadIsNamed) {
    OggSettings settings;
    settings.signal = [](double time, int channel) {
        return channel == 0 ? float(0.3 * std::sin(1000 * time)) : 0.1f;
    };
    writeOggVorbis(folder.file("music.ogg"), 1.5, settings);
    MemoryMixer mixer;
    mixer.loadMusic(folder.file("music.ogg").c_str());
    EXPECT_DOUBLE_EQ(mixer.getMusicLength(), 1.5);
    try {
        mixer.loadMusic(folder.file("missing.ogg").c_str());
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()).rfind("mixer failed to load music: cannot read ", 0), 0u)
            << error.what();
        const auto* context = dynamic_cast<const bytes::FileContext*>(&error);
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(context->path(), folder.file("missing.ogg"));
    }
    EXPECT_DOUBLE_EQ(mixer.getMusicLength(), 1.5) << "a failed load keeps the music";
}

}  // namespace
