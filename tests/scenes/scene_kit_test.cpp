// The scene recipes that need no GL: texture loading from the pack, checked against the entry's size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "file_bytes.h"
#include "pack_writer.h"
#include "recording_renderer.h"
#include "scene_kit.h"
#include "temporary_folder.h"

namespace {

// A pack of DDS-shaped entries: a 128-byte header followed by `payload` bytes of texel data.
class PackTextureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path = folder.file("kit.pack");
        const auto entry = [](const std::string& name, std::size_t payload) {
            return pack::PackEntry{name, std::vector<std::uint8_t>(128 + payload, 0x5a)};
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
        const pack::PackEntry entries[] = {
            {"short.dds", std::vector<std::uint8_t>(128 + 8 * 8 / 2 - 1, 0x5a)},
            {"next.dds", std::vector<std::uint8_t>(128 + 8 * 8 / 2, 0x33)}};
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
