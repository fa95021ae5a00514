// The scene recipes that need no GL: texture loading from the pack, checked against the entry's size, and
// where a text overlay's picture can reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "dds_writer.h"
#include "file_bytes.h"
#include "pack_writer.h"
#include "recording_renderer.h"
#include "scene_kit.h"
#include "temporary_folder.h"
#include "text_overlay.h"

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

// The rows of DXT1 blocks with a colour: a 16 x 16 payload (four rows of four blocks) with colour in block
// rows 1 and 2 has its ink from t = 4/16 to 12/16; an all-black one has none.
TEST(InkRows, SpanTheBlockRowsThatHoldAColour) {
    const testsupport::TemporaryFolder folder("kit-ink");
    const std::string path = folder.file("ink.pack");
    std::vector<std::uint8_t> inked(128 + 16 * 8, 0);
    inked[128 + (1 * 4 + 3) * 8] = 0x1f;      // block row 1, last column: a blue endpoint
    inked[128 + (2 * 4 + 0) * 8 + 3] = 0x80;  // block row 2, first column: a red second endpoint
    const pack::PackEntry entries[] = {{"inked.dds", inked},
                                       {"black.dds", std::vector<std::uint8_t>(128 + 16 * 8, 0)}};
    pack::writePack(path, entries);
    const pack::Packfile pack(path);
    const auto rows = inkRows(pack, {"inked.dds", 16, 16, ImageRole::Image, true});
    ASSERT_TRUE(rows.has_value());
    EXPECT_FLOAT_EQ(rows->first, 0.25f);
    EXPECT_FLOAT_EQ(rows->second, 0.75f);
    EXPECT_FALSE(inkRows(pack, {"black.dds", 16, 16, ImageRole::Image, true}).has_value());
}

// Where an overlay can draw on a picture 100 rows tall, from its ink's texture rows (a texture 1000 rows
// tall, so filtering adds 0.002 either side) through its texture-row arithmetic.
TEST(OverlayArea, CoversTheRowsWhoseTextureRowsMeetTheInkAtAnyWave) {
    const struct {
        const char* what;
        std::function<float(float, float)> textureRow;
        std::optional<std::pair<float, float>> ink;
        rendo::TargetArea expected;
    } cases[] = {
        {"straight",
         [](float y, float) { return (1.0f - y) * 0.5f; },
         std::pair{0.25f, 0.5f},
         {0.0f, 0.5f, 1.0f, 0.75f}},
        {"a wave moves it 0.1 either way",
         [](float y, float w) { return (1.0f - y) * 0.5f + 0.1f * w; },
         std::pair{0.25f, 0.5f},
         {0.0f, 0.4f, 1.0f, 0.85f}},
        {"the texture repeats below t = 0",
         [](float y, float) { return (1.0f - y) * 0.5f - 0.5f; },
         std::pair{0.9f, 1.0f},
         {0.0f, 0.5f, 1.0f, 0.6f}},
        {"no ink", [](float y, float) { return y; }, std::nullopt, {0.0f, 0.0f, 1.0f, 0.0f}},
        {"no arithmetic given", nullptr, std::pair{0.25f, 0.5f}, {}},
    };
    for (const auto& c : cases) {
        TextOverlay overlay;
        overlay.textureRow = c.textureRow;
        const rendo::TargetArea area = overlayArea(overlay, c.ink, 1000, 100);
        EXPECT_FLOAT_EQ(area.bottom, c.expected.bottom) << c.what;
        EXPECT_FLOAT_EQ(area.top, c.expected.top) << c.what;
        EXPECT_EQ(area.left, 0.0f) << c.what;
        EXPECT_EQ(area.right, 1.0f) << c.what;
    }
}

}  // namespace
