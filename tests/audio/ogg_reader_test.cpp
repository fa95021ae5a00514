// The Ogg reader on the files it meets besides clean ones: chained parts (`cat a.ogg b.ogg`), a page lost
// to damage in the middle, and paths that are no Ogg at all. Every fixture is written by the project's own
// Ogg writer and then joined or damaged here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "ogg_reader.h"
#include "ogg_writer.h"
#include "temporary_folder.h"

namespace {

std::vector<char> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class OggReaderTest : public ::testing::Test {
  protected:
    // A sine of `hertz` on every channel.
    std::string write(const std::string& name, double seconds, int rate, int channels, double hertz) {
        OggSettings settings;
        settings.sampleRate = rate;
        settings.channels = channels;
        settings.signal = [hertz](double time, int) {
            return 0.5f * static_cast<float>(std::sin(2.0 * 3.14159265358979 * hertz * time));
        };
        const std::string path = folder.file(name);
        writeOggVorbis(path, seconds, settings);
        return path;
    }

    std::string chain(const std::string& name, const std::vector<std::string>& parts) {
        std::vector<char> joined;
        for (const std::string& part : parts) {
            const std::vector<char> bytes = readBytes(part);
            joined.insert(joined.end(), bytes.begin(), bytes.end());
        }
        const std::string path = folder.file(name);
        writeBytes(path, joined);
        return path;
    }

    std::string messageOf(const std::string& path) {
        try {
            readOggVorbis(path);
        } catch (const std::runtime_error& error) {
            return error.what();
        }
        return "(no exception)";
    }

    testsupport::TemporaryFolder folder{"ogg-reader"};
};

// The root mean square of channel `channel` over the frames [from, to).
double loudness(const DecodedAudio& audio, std::size_t from, std::size_t to, int channel = 0) {
    double sum = 0.0;
    for (std::size_t frame = from; frame < to; ++frame) {
        const double sample = audio.interleaved[frame * std::size_t(audio.channels) + std::size_t(channel)];
        sum += sample * sample;
    }
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

TEST_F(OggReaderTest, ReadsEveryPartOfAChainThatKeepsOneLayout) {
    const std::string path =
        chain("chained.ogg", {write("a.ogg", 0.5, 44100, 2, 440.0), write("b.ogg", 0.75, 44100, 2, 880.0)});
    const DecodedAudio audio = readOggVorbis(path);
    EXPECT_EQ(audio.channels, 2);
    EXPECT_EQ(audio.sampleRate, 44100);
    EXPECT_EQ(audio.frames(), std::size_t(std::lround(1.25 * 44100)));
    EXPECT_EQ(audio.holes, 0);
    // A sine of amplitude 0.5 has a root mean square of 0.35, in both parts.
    EXPECT_NEAR(loudness(audio, 4410, 17640), 0.354, 0.02);
    EXPECT_NEAR(loudness(audio, 30000, 50000, 1), 0.354, 0.02);
}

// The export and the music picture take one channel count and rate for the whole file: a part that changes
// either would be read as the first part's layout (past its buffers, or too fast).
TEST_F(OggReaderTest, RefusesAChainedPartWithOtherChannelsOrRateNamingTheFile) {
    const struct {
        const char* name;
        int rate;
        int channels;
        const char* expected;
    } cases[] = {
        {"fewer-channels.ogg", 44100, 1, "1 channel at 44100 Hz, the first 2 channels at 44100 Hz"},
        {"other-rate.ogg", 8000, 2, "2 channels at 8000 Hz, the first 2 channels at 44100 Hz"},
    };
    const std::string first = write("first.ogg", 0.25, 44100, 2, 440.0);
    for (const auto& c : cases) {
        const std::string path = chain(c.name, {first, write("second.ogg", 0.25, c.rate, c.channels, 440.0)});
        EXPECT_EQ(messageOf(path), path + ": part 2 of the chained Ogg has " + c.expected +
                                       "; the music must keep one channel count and rate throughout");
    }
    // Parts that share a serial number are one stream to the decoder, read with the first part's codebooks.
    std::filesystem::create_directory(folder.file("again"));
    const std::string twin = write("again/first.ogg", 0.25, 44100, 2, 880.0);
    const std::string path = chain("twins.ogg", {first, twin});
    EXPECT_EQ(messageOf(path),
              path +
                  ": part 2 of the chained Ogg has the serial number of part 1, which makes it "
                  "undecodable; join parts of different serial numbers");
}

// A page whose bytes no longer match its checksum is dropped by the decoder: a hole it can step over.
TEST_F(OggReaderTest, GoesOnPastAHoleAndKeepsWhatFollowsOnTime) {
    const std::string clean = write("clean.ogg", 8.0, 44100, 2, 440.0);
    std::vector<char> bytes = readBytes(clean);
    std::vector<std::size_t> pages;
    for (std::size_t at = 0; at + 4 <= bytes.size(); ++at) {
        if (std::string(&bytes[at], 4) == "OggS") {
            pages.push_back(at);
        }
    }
    ASSERT_GT(pages.size(), 6u);
    // A page in the middle, well after the headers' pages: 50 bytes of its body flipped.
    const std::size_t page = pages[pages.size() / 2];
    for (std::size_t i = 0; i < 50; ++i) {
        bytes[page + 40 + i] = static_cast<char>(~bytes[page + 40 + i]);
    }
    const std::string damaged = folder.file("damaged.ogg");
    writeBytes(damaged, bytes);

    const DecodedAudio audio = readOggVorbis(damaged);
    const std::size_t frames = 8 * 44100;
    EXPECT_GE(audio.holes, 1);
    ASSERT_EQ(audio.frames(), frames);
    // The last second still sounds, and where it sounds it is the sine at its time: silence fills the hole.
    EXPECT_NEAR(loudness(audio, frames - 44100, frames), 0.354, 0.02);
    const DecodedAudio original = readOggVorbis(clean);
    ASSERT_EQ(original.frames(), frames);
    double difference = 0.0;
    for (std::size_t i = (frames - 22050) * 2; i < frames * 2; ++i) {
        difference = std::max(difference, double(std::abs(audio.interleaved[i] - original.interleaved[i])));
    }
    EXPECT_LT(difference, 0.01);
}

TEST_F(OggReaderTest, NamesTheFileAndTheRealCause) {
    const std::string text = folder.file("notes.ogg");
    writeBytes(text, {'n', 'o', 't', ' ', 'O', 'g', 'g'});
    const std::string missing = folder.file("missing.ogg");
    const std::string directory = folder.file("folder.ogg");
    std::filesystem::create_directory(directory);
    std::vector<char> cut = readBytes(write("whole.ogg", 0.5, 44100, 2, 440.0));
    cut.resize(40);
    const std::string header = folder.file("cut.ogg");
    writeBytes(header, cut);

    EXPECT_EQ(messageOf(missing), "cannot read " + missing + ": No such file or directory");
    EXPECT_EQ(messageOf(directory), "cannot read " + directory + ": Is a directory");
    EXPECT_EQ(messageOf(text), "not an Ogg Vorbis file: " + text);
    EXPECT_EQ(messageOf(header).rfind("not an Ogg Vorbis file: " + header, 0), 0u) << messageOf(header);
}

}  // namespace
