// Segments of pictures joined into one file as a player of it sees it (ffprobe and ffmpeg): every segment's
// pictures decode to the same bytes in the joined file, in order, and the sound is what one file of all the
// frames would hold, to the sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "joined_video_file.h"
#include "process.h"
#include "temporary_folder.h"
#include "video_file.h"

namespace {

namespace fs = std::filesystem;

constexpr int width = 64;
constexpr int height = 48;
constexpr int fps = 25;

// A frame whose colour and a moving bar tell it apart from its neighbours, four bytes a pixel.
std::vector<std::uint8_t> frameNumber(int n) {
    // The first factor is widened so that the product is computed as a size, not as an int. The
    // result is 64 * 48 * 4 = 12288 bytes.
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* pixel = &frame[(static_cast<std::size_t>(y) * width + x) * 4];
            // The bar is 4 pixels wide and has 16 places, so it returns to the same place after 16
            // frames: frames 1 and 17 both have it at x 4 to 7. The colours below keep such frames
            // apart.
            const bool bar = (x / 4) == n % (width / 4);
            // The casts wrap modulo 256, which the longest case relies on: frame 13 gives 260,
            // stored as 4, and in the next channel frame 14 gives -10, stored as 246.
            pixel[0] = static_cast<std::uint8_t>(bar ? 255 : n * 20);
            pixel[1] = static_cast<std::uint8_t>(bar ? 255 : 200 - n * 15);
            pixel[2] = static_cast<std::uint8_t>(y * 5);
            pixel[3] = 255;
        }
    }
    return frame;
}

// Stereo samples at 44100 Hz: a ramp from 0 to just under 0.25 that starts again every 200 values,
// which is every 100 sample frames. The cast comes before the doubling, so the count is always
// even and no frame is left half filled.
std::vector<float> tone(double seconds) {
    std::vector<float> samples(static_cast<std::size_t>(44100 * seconds) * 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = 0.25f * static_cast<float>(i % 200) / 200.0f;
    }
    return samples;
}

video::VideoSettings small() {
    video::VideoSettings settings;
    settings.width = width;
    settings.height = height;
    settings.fps = fps;
    return settings;
}

std::string run(const std::string& command) {
    return testsupport::runCommand(command);
}

// One line of ffmpeg's framemd5 per decoded picture: its checksum only.
std::string pictureChecksums(const std::vector<fs::path>& files) {
    std::string sums;
    for (const fs::path& file : files) {
        // Only the last field of each line is kept. The timestamps before it start again in each
        // segment but run on in the joined file, so whole lines could not be compared.
        sums += run("ffmpeg -v error -i '" + file.string() +
                    "' -map 0:v -f framemd5 - | grep -v '^#' | awk -F, '{print $NF}'");
    }
    return sums;
}

std::string soundChecksum(const fs::path& file) {
    // The hash covers the decoded samples, not the container. As md5sum reads a pipe, its output
    // has no file name that would differ between two files.
    return run("ffmpeg -v error -i '" + file.string() + "' -map 0:a -f s16le - | md5sum");
}

// One join to try. The extension applies to the joined file and its reference; the segments
// themselves are .mp4 in every case.
struct JoinCase {
    const char* extension;
    std::vector<int> segments;  // frames in each
};

class JoinedVideoFileTest : public testing::TestWithParam<JoinCase> {};

TEST_P(JoinedVideoFileTest, DecodesToTheSegmentsPicturesWithTheSoundOfOneFile) {
    const testsupport::TemporaryFolder folder("joined");
    const std::vector<float> samples = tone(3.0);
    // The sound only points into samples, which is declared first and so outlives each file that
    // uses it. Its 3 seconds exceed the longest case, 32 frames or 1.28 s, so the sound has to end
    // with the pictures.
    video::Sound sound;
    sound.interleaved = samples.data();
    sound.frames = samples.size() / 2;

    std::vector<fs::path> segments;
    int frames = 0;
    for (const int count : GetParam().segments) {
        segments.push_back(folder.path() / ("segment" + std::to_string(segments.size()) + ".mp4"));
        video::VideoFile segment(segments.back().string(), small());
        for (int i = 0; i < count; ++i) {
            // The frame number runs on across segments: with 9, 7 and 11 frames, the second
            // segment holds frames 9 to 15. The reference file below can then repeat the same
            // sequence from 0.
            const std::vector<std::uint8_t> picture = frameNumber(frames++);
            segment.addFrame(picture.data());
        }
        segment.finish();
    }
    const fs::path whole = folder.path() / (std::string("whole") + GetParam().extension);
    {
        // The reference for sound and duration. Its pictures are not compared, because they come
        // from an encoding of their own.
        video::VideoFile file(whole.string(), small(), sound);
        for (int i = 0; i < frames; ++i) {
            file.addFrame(frameNumber(i).data());
        }
        file.finish();
    }
    const fs::path joined = folder.path() / (std::string("joined") + GetParam().extension);
    {
        video::JoinedVideoFile file(joined.string(), small(), sound);
        EXPECT_FALSE(fs::exists(joined)) << "not before it is finished";
        std::vector<std::string> paths;
        for (const fs::path& segment : segments) {
            paths.push_back(segment.string());
        }
        EXPECT_EQ(file.join(paths), frames);
        file.finish();
        EXPECT_EQ(file.framesAdded(), frames);
    }
    EXPECT_FALSE(fs::exists(joined.string() + ".partial"));

    const std::string pictures = pictureChecksums({joined});
    // Counting the lines first matters: if ffmpeg printed nothing for either side, the comparison
    // below would find two empty strings equal.
    EXPECT_EQ(std::count(pictures.begin(), pictures.end(), '\n'), frames);
    EXPECT_EQ(pictures, pictureChecksums(segments)) << "the pictures are copied, not encoded again";
    EXPECT_EQ(soundChecksum(joined), soundChecksum(whole));
    // The string ends with an opening quote, which each command closes after its path.
    const std::string durations = "-show_entries format=duration -of default=noprint_wrappers=1:nokey=1 '";
    EXPECT_EQ(run("ffprobe -v error " + durations + joined.string() + "'"),
              run("ffprobe -v error " + durations + whole.string() + "'"));
}

// The cases cover both containers, segments of a single frame and a join of just one segment.
INSTANTIATE_TEST_SUITE_P(Joins, JoinedVideoFileTest,
                         testing::Values(JoinCase{".mp4", {9, 7, 11}}, JoinCase{".mkv", {9, 7, 11}},
                                         JoinCase{".mp4", {1, 1, 30}}, JoinCase{".mp4", {20}}),
                         [](const auto& info) {
                             // Skips the dot, which a test name may not contain; the first case
                             // becomes mp4_9_7_11.
                             std::string name = info.param.extension + 1;
                             for (const int count : info.param.segments) {
                                 name += "_" + std::to_string(count);
                             }
                             return name;
                         });

// Writes a file of `frames` frames at settings, with sound when one is given.
void writeFile(const fs::path& path, const video::VideoSettings& settings, const video::Sound* sound,
               int frames) {
    std::unique_ptr<video::VideoFile> file =
        sound != nullptr ? std::make_unique<video::VideoFile>(path.string(), settings, *sound)
                         : std::make_unique<video::VideoFile>(path.string(), settings);
    // Sized from the settings passed in, not from the constants, because the wide file needs twice
    // the bytes per row.
    const std::vector<std::uint8_t> picture(static_cast<std::size_t>(settings.width) * settings.height * 4,
                                            128);
    for (int i = 0; i < frames; ++i) {
        file->addFrame(picture.data());
    }
    file->finish();
}

TEST(JoinedVideoFile, RefusesWhatIsNotASegmentLikeTheFirstAndLeavesNothingBehind) {
    const testsupport::TemporaryFolder folder("joined");
    const std::vector<float> samples = tone(1.0);
    video::Sound sound;
    sound.interleaved = samples.data();
    sound.frames = samples.size() / 2;
    video::VideoSettings wider = small();
    wider.width = 2 * width;
    writeFile(folder.path() / "first.mp4", small(), nullptr, 3);
    writeFile(folder.path() / "wide.mp4", wider, nullptr, 3);
    // Same size and rate as first.mp4, so its sound is the only thing that sets it apart.
    writeFile(folder.path() / "sound.mp4", small(), &sound, 3);

    const fs::path joined = folder.path() / "joined.mp4";
    const std::pair<const char*, const char*> refused[] = {
        {"wide.mp4", "was not encoded as the segments before it"},
        {"sound.mp4", "is not a segment of pictures only"},
        {"missing.mp4", "video: cannot read "}};
    // Each refusal gets a new JoinedVideoFile at the same path, so the checks after one round also
    // show that the next starts from a clean folder.
    for (const auto& [name, message] : refused) {
        {
            video::JoinedVideoFile file(joined.string(), small(), sound);
            try {
                file.join({folder.file("first.mp4"), folder.file(name)});
                // Reached only when join does not throw. The failure is not fatal, so the
                // remaining names are still tried.
                ADD_FAILURE() << name << " accepted";
            } catch (const std::runtime_error& error) {
                EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
            }
            // The refusal itself does not remove the partial file. It goes when the unfinished
            // object is destroyed at the end of this block, which is why the next checks stand
            // outside it.
            EXPECT_TRUE(fs::exists(joined.string() + ".partial"));
        }
        EXPECT_FALSE(fs::exists(joined));
        EXPECT_FALSE(fs::exists(joined.string() + ".partial"));
    }
    // An output that cannot be created is reported by the constructor, before any segment is
    // joined.
    EXPECT_THROW(video::JoinedVideoFile("/nonexistent-folder/show.mp4", small(), sound), std::runtime_error);
}

}  // namespace
