// The video file as a player of it sees it: ffprobe and ffmpeg read back what was written, the colours come
// back as they went in (BT.709 both ways), the sound is cut to the pictures, and nothing is left at the path
// of a file that was not finished.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "file_bytes.h"
#include "process.h"
#include "temporary_folder.h"
#include "video_file.h"

namespace {

namespace fs = std::filesystem;

constexpr int width = 64;
constexpr int height = 48;
constexpr int fps = 25;

std::vector<float> tone(int sampleRate, double seconds) {
    std::vector<float> samples(static_cast<std::size_t>(sampleRate * seconds) * 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = 0.25f * static_cast<float>(std::sin(static_cast<double>(i / 2) * 0.05));
    }
    return samples;
}

video::Sound soundOf(const std::vector<float>& samples) {
    video::Sound sound;
    sound.interleaved = samples.data();
    sound.frames = samples.size() / 2;
    return sound;
}

video::VideoSettings small() {
    video::VideoSettings settings;
    settings.width = width;
    settings.height = height;
    settings.fps = fps;
    return settings;
}

// A frame of one colour, four bytes a pixel.
std::vector<std::uint8_t> solid(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < frame.size(); i += 4) {
        frame[i] = r;
        frame[i + 1] = g;
        frame[i + 2] = b;
        frame[i + 3] = 255;
    }
    return frame;
}

std::string probe(const fs::path& file, const std::string& stream, const std::string& entries) {
    return testsupport::runCommand("ffprobe -v error -count_frames -select_streams " + stream +
                                   " -show_entries " + entries + " -of default=noprint_wrappers=1:nokey=1 '" +
                                   file.string() + "'");
}

struct ContainerCase {
    const char* extension;
    const char* soundCodec;
};

class VideoFileTest : public testing::TestWithParam<ContainerCase> {};

// Ten frames, red then blue, with four seconds of sound: the file holds ten frames and 0.4 s of sound, and
// the middle pixel of the first and the last frame decodes to the colour given.
TEST_P(VideoFileTest, HoldsTheFramesTheirColoursAndTheSoundCutToThem) {
    const testsupport::TemporaryFolder folder("video");
    const fs::path file = folder.path() / (std::string("colours") + GetParam().extension);
    const std::vector<float> samples = tone(44100, 4.0);
    {
        video::VideoFile video(file.string(), small(), soundOf(samples));
        EXPECT_FALSE(fs::exists(file)) << "not before it is finished";
        const std::vector<std::uint8_t> red = solid(255, 0, 0);
        const std::vector<std::uint8_t> blue = solid(0, 0, 255);
        for (int frame = 0; frame < 10; ++frame) {
            video.addFrame(frame < 5 ? red.data() : blue.data());
        }
        video.finish();
        EXPECT_EQ(video.framesAdded(), 10);
    }
    ASSERT_TRUE(fs::exists(file));
    EXPECT_FALSE(fs::exists(file.string() + ".partial"));
    EXPECT_EQ(probe(file, "v", "stream=codec_name,pix_fmt,nb_read_frames"), "h264\nyuv420p\n10\n");
    EXPECT_EQ(probe(file, "a", "stream=codec_name"), std::string(GetParam().soundCodec) + "\n");
    // The sound ends with the pictures, to within one AAC block (1024 samples, 23 ms).
    const std::string audioSamples = testsupport::runCommand("ffmpeg -v error -i '" + file.string() +
                                                             "' -map 0:a -f s16le -ac 1 - | wc -c");
    EXPECT_NEAR(std::stod(audioSamples) / 2 / 44100, 0.4, 0.025);

    for (const auto& [frame, expected] : {std::pair{0, std::vector<int>{255, 0, 0}}, {9, {0, 0, 255}}}) {
        const std::string rgb = testsupport::runCommand(
            "ffmpeg -v error -i '" + file.string() + "' -vf 'select=eq(n\\," + std::to_string(frame) +
            "),crop=2:2:31:23,scale=1:1' -frames:v 1 -f rawvideo -pix_fmt rgb24 - | od -An -tu1");
        std::istringstream values(rgb);
        for (int channel = 0; channel < 3; ++channel) {
            int value = -1;
            values >> value;
            EXPECT_NEAR(value, expected[channel], 6) << "frame " << frame << " channel " << channel;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Containers, VideoFileTest,
                         testing::Values(ContainerCase{".mp4", "aac"}, ContainerCase{".mkv", "flac"}),
                         [](const auto& info) { return std::string(info.param.soundCodec); });

// The files in `folder` whose names start with `prefix`.
int filesStartingWith(const fs::path& folder, const std::string& prefix) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        count += entry.path().filename().string().rfind(prefix, 0) == 0 ? 1 : 0;
    }
    return count;
}

// `channels` channels of `seconds` at 44100 Hz, interleaved: channel c a sine of its own frequency at an
// amplitude of its own, 0.02 * (c + 1), so that each channel can be told apart when it is decoded. All below
// 120 Hz, which AAC keeps of a layout's low-frequency channel.
std::vector<float> channelTones(int channels, double seconds) {
    const auto frames = static_cast<std::size_t>(44100 * seconds);
    std::vector<float> samples(frames * static_cast<std::size_t>(channels));
    for (std::size_t frame = 0; frame < frames; ++frame) {
        for (int c = 0; c < channels; ++c) {
            const double hertz = 50.0 + 4.0 * c;
            samples[frame * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
                0.02f * static_cast<float>(c + 1) *
                static_cast<float>(
                    std::sin(2.0 * 3.14159265358979 * hertz * static_cast<double>(frame) / 44100));
        }
    }
    return samples;
}

// The root mean square of each channel of a file's sound, decoded by ffmpeg.
std::vector<double> channelLevels(const fs::path& file, int channels) {
    const fs::path raw = file.string() + ".f32";
    testsupport::runCommand("ffmpeg -v error -i '" + file.string() + "' -map 0:a -f f32le -y '" +
                            raw.string() + "'");
    const std::vector<std::uint8_t> bytes = bytes::readFile(raw.string());
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    std::vector<double> sums(static_cast<std::size_t>(channels));
    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    for (std::size_t i = 0; i < frames * static_cast<std::size_t>(channels); ++i) {
        sums[i % static_cast<std::size_t>(channels)] += double(samples[i]) * samples[i];
    }
    for (double& sum : sums) {
        sum = frames > 0 ? std::sqrt(sum / static_cast<double>(frames)) : 0.0;
    }
    return sums;
}

// Sound of more channels than a frame's first eight planes: every channel reaches the file, each at its own
// level, in its own place (a sine's root mean square is its amplitude over the root of 2).
TEST(VideoFile, HoldsEveryChannelOfTheSoundItsEncoderTakes) {
    const struct {
        const char* extension;
        int channels;
    } cases[] = {{".mp4", 16}, {".mp4", 6}, {".mp4", 1}, {".mkv", 8}, {".mkv", 3}};
    const testsupport::TemporaryFolder folder("video");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels in " + c.extension);
        ASSERT_EQ(video::soundRefusal(c.extension, c.channels, 44100), "");
        const fs::path file = folder.path() / (std::to_string(c.channels) + c.extension);
        const std::vector<float> samples = channelTones(c.channels, 1.0);
        video::Sound sound;
        sound.channels = c.channels;
        sound.interleaved = samples.data();
        sound.frames = samples.size() / static_cast<std::size_t>(c.channels);
        {
            video::VideoFile video(file.string(), small(), sound);
            for (int frame = 0; frame < fps; ++frame) {
                video.addFrame(solid(0, 0, 0).data());
            }
            video.finish();
        }
        EXPECT_EQ(probe(file, "a", "stream=channels"), std::to_string(c.channels) + "\n");
        const std::vector<double> levels = channelLevels(file, c.channels);
        for (int channel = 0; channel < c.channels; ++channel) {
            EXPECT_NEAR(levels[static_cast<std::size_t>(channel)], 0.02 * (channel + 1) / std::sqrt(2.0),
                        0.004 * (channel + 1))
                << "channel " << channel;
        }
    }
}

// Sound the encoder cannot take is refused with the encoder's reason and nothing else: asked beforehand
// (soundRefusal), or when the file is made, which then throws that reason, leaves no file and prints nothing
// of FFmpeg's own.
TEST(VideoFile, RefusesSoundItsEncoderCannotTakeInItsOwnWordsOnly) {
    const struct {
        const char* extension;
        int channels;
        int sampleRate;
        const char* refusal;  // the start of it; empty: taken
    } cases[] = {
        {".mp4", 2, 192000, "the AAC encoder of a .mp4 video cannot take 2 channels at 192000 Hz: "},
        {".mp4", 9, 44100, "the AAC encoder of a .mp4 video cannot take 9 channels at 44100 Hz: "},
        {".mp4", 24, 48000, "the AAC encoder of a .mp4 video cannot take 24 channels at 48000 Hz: "},
        {".mkv", 16, 44100, "the FLAC encoder of a .mkv video cannot take 16 channels at 44100 Hz: "},
        {".mkv", 2, 192000, ""},
        {".mp4", 2, 96000, ""},
        {".mp4", 1, 8000, ""},
    };
    const testsupport::TemporaryFolder folder("video");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels at " + std::to_string(c.sampleRate) + " Hz in " +
                     c.extension);
        const std::string refusal = video::soundRefusal(c.extension, c.channels, c.sampleRate);
        EXPECT_EQ(refusal.rfind(c.refusal, 0), 0u) << refusal;
        if (*c.refusal == '\0') {
            EXPECT_EQ(refusal, "");
            continue;
        }
        EXPECT_GT(refusal.size(), std::string(c.refusal).size()) << "with the encoder's reason";
        const std::vector<float> samples(static_cast<std::size_t>(c.channels) * 4800);
        video::Sound sound;
        sound.channels = c.channels;
        sound.sampleRate = c.sampleRate;
        sound.interleaved = samples.data();
        sound.frames = 4800;
        const fs::path file = folder.path() / (std::string("refused") + c.extension);
        testing::internal::CaptureStderr();
        std::string message;
        try {
            video::VideoFile video(file.string(), small(), sound);
        } catch (const std::runtime_error& error) {
            message = error.what();
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(message, "video: " + refusal);
        EXPECT_EQ(filesStartingWith(folder.path(), "refused"), 0);
    }
}

// Two videos written to one path at once each have a temporary file of their own, and a file of the user's
// that happens to carry the old temporary name is left alone.
TEST(VideoFile, LeavesNothingBehindUnlessFinished) {
    const testsupport::TemporaryFolder folder("video");
    const fs::path file = folder.path() / "unfinished.mp4";
    std::ofstream(file.string() + ".partial") << "the user's";
    const std::vector<float> samples = tone(44100, 1.0);
    {
        video::VideoFile video(file.string(), small(), soundOf(samples));
        video::VideoFile other(file.string(), small(), soundOf(samples));
        video.addFrame(solid(0, 255, 0).data());
        EXPECT_EQ(filesStartingWith(folder.path(), "unfinished.mp4.partial-"), 2);
    }
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(filesStartingWith(folder.path(), "unfinished.mp4.partial-"), 0);
    EXPECT_EQ(bytes::readText(file.string() + ".partial"), "the user's");
    EXPECT_THROW(video::VideoFile(folder.file("show.avi"), small(), soundOf(samples)), std::runtime_error);
    EXPECT_THROW(video::VideoFile("/nonexistent-folder/show.mp4", small(), soundOf(samples)),
                 std::runtime_error);
    EXPECT_FALSE(fs::exists("/nonexistent-folder/show.mp4.partial"));
}

}  // namespace
