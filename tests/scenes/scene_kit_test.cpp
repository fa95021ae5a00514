// The scene recipes that need no GL: texture loading from the pack, checked against the entry's size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "dds_writer.h"
#include "file_bytes.h"
#include "pack_writer.h"
#include "recording_renderer.h"
#include "scene_kit.h"
#include "temporary_folder.h"

namespace {

// A DXT1 DDS file of width x height whose texel data is `payload` bytes of 0x5a.
std::vector<std::uint8_t> ddsFile(int width, int height, std::size_t payload, std::uint8_t texel = 0x5a) {
    const auto header = pack::ddsHeaderDxt1(width, height);
    std::vector<std::uint8_t> file(header.begin(), header.end());
    file.resize(file.size() + payload, texel);
    return file;
}

// A pack of DDS entries: a DXT1 header of 8x8 followed by `payload` bytes of texel data.
class PackTextureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path = folder.file("kit.pack");
        const auto entry = [](const std::string& name, std::size_t payload) {
            return pack::PackEntry{name, ddsFile(8, 8, payload)};
        };
        // The short one is last, so that nothing after it in the file could make up for the missing bytes.
        const pack::PackEntry entries[] = {entry("whole.dds", 8 * 8 / 2), entry("short.dds", 8 * 8 / 2 - 1)};
        pack::writePack(path, entries);
    }
    testsupport::TemporaryFolder folder{"kit"};
    std::string path;
    testsupport::RecordingRenderer renderer;
};

TEST_F(PackTextureTest, UploadsAnEntryThatHoldsItsWholePayload) {
    const pack::Packfile pack(path);
    const auto texture = loadPackTexture(renderer, pack, "whole.dds", 8, 8);
    EXPECT_TRUE(texture.isValid());
    EXPECT_EQ(renderer.textures.size(), 1u);
}

TEST_F(PackTextureTest, RefusesAShortEntryByNameBeforeAnyUpload) {
    const pack::Packfile pack(path);
    try {
        loadPackTexture(renderer, pack, "short.dds", 8, 8);
        FAIL() << "a 31-byte payload was taken for an 8x8 DXT1 texture";
    } catch (const std::runtime_error& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("short.dds"), std::string::npos) << message;
        EXPECT_NE(message.find("31"), std::string::npos) << message;
        EXPECT_NE(message.find("32"), std::string::npos) << message;
    }
    EXPECT_TRUE(renderer.textures.empty()) << "nothing may read the payload";
    EXPECT_THROW(loadPackTexture(renderer, pack, "missing.dds", 8, 8), std::out_of_range);
}

// The texel data is uploaded as it is, so an entry whose header says it is something else is refused by
// name before anything reads it: the player draws what the asset check passes, and nothing else.
TEST(PackTexture, RefusesAnEntryWhoseHeaderIsNotTheDxt1PictureItIsReadAs) {
    const testsupport::TemporaryFolder folder("kit-header");
    const std::string path = folder.file("kit.pack");
    const struct {
        const char* name;
        std::size_t at;  // where the damage goes
        const char* bytes;
        const char* said;
    } cases[] = {
        {"magic.dds", 0, "XDS ", "pack entry magic.dds is not a DDS file"},
        {"dxt5.dds", 84, "DXT5", "pack entry dxt5.dds is not DXT1-compressed"},
        {"wide.dds", 16, "\x00\x10\x00\x00", "pack entry wide.dds is 4096x8, not the 8x8 it is read at"},
    };
    std::vector<pack::PackEntry> entries;
    for (const auto& c : cases) {
        std::vector<std::uint8_t> file = ddsFile(8, 8, 8 * 8 / 2);
        std::copy_n(c.bytes, 4, file.begin() + static_cast<std::ptrdiff_t>(c.at));
        entries.push_back({c.name, file});
    }
    pack::writePack(path, entries);
    const pack::Packfile pack(path);
    testsupport::RecordingRenderer renderer;
    for (const auto& c : cases) {
        try {
            loadPackTexture(renderer, pack, c.name, 8, 8);
            ADD_FAILURE() << c.name << " was uploaded";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), c.said);
        }
    }
    EXPECT_TRUE(renderer.textures.empty());
}

// A short entry followed by another: the bytes after it belong to the next entry. The size our writer
// stores ends the entry; a pack whose writer stored no size (0) can only be checked against its end.
TEST(PackTexture, AShortEntryCannotTakeTheNextEntrysBytes) {
    const testsupport::TemporaryFolder folder("kit-next");
    const std::string path = folder.file("kit.pack");
    const struct {
        const char* what;
        bool keepSizes;
        bool refused;
    } cases[] = {{"sizes stored", true, true}, {"no sizes stored", false, false}};
    for (const auto& c : cases) {
        const pack::PackEntry entries[] = {{"short.dds", ddsFile(8, 8, 8 * 8 / 2 - 1)},
                                           {"next.dds", ddsFile(8, 8, 8 * 8 / 2, 0x33)}};
        std::vector<std::uint8_t> bytes = pack::encodePack(entries);
        if (!c.keepSizes) {
            for (std::size_t header = 0; header < 2; ++header) {
                std::fill_n(bytes.begin() + 3 + 265 * header + 256, 4, 0);
            }
        }
        bytes::writeFile(path, bytes);
        const pack::Packfile pack(path);
        testsupport::RecordingRenderer renderer;
        if (c.refused) {
            try {
                loadPackTexture(renderer, pack, "short.dds", 8, 8);
                ADD_FAILURE() << c.what << ": a 31-byte payload was taken for an 8x8 DXT1 texture";
            } catch (const std::runtime_error& error) {
                EXPECT_NE(std::string(error.what()).find("short.dds"), std::string::npos) << error.what();
            }
            EXPECT_TRUE(renderer.textures.empty()) << c.what;
        } else {
            EXPECT_TRUE(loadPackTexture(renderer, pack, "short.dds", 8, 8).isValid()) << c.what;
        }
        std::remove(path.c_str());
    }
}

}  // namespace
