// The models' painted materials: sizes, repeatability, and the texels the shaders treat specially (the
// plant's cut-out black, the television's black surround) as they come out of the DXT1 blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <glm/glm.hpp>

#include "dds_writer.h"
#include "dxt1_image.h"
#include "room_makers.h"
#include "room_texture_regions.h"
#include "scene_table.h"
#include "show_images.h"

namespace {

// The pack entries painted as the models' materials.
constexpr const char* materialImages[] = {
    "room_diff.dds",        "sofa_diff.dds",  "sofa_norm.dds",     "coffeetable_diff.dds",
    "coffeetable_norm.dds", "pisswasser.dds", "tv_emit.dds",       "plywood_diff.dds",
    "plywood_norm.dds",     "bigplant.dds",   "burgerbox_top.dds",
};

// The entry as the scenes declare it.
PackImage declared(std::string const& name) {
    for (const PackImage& image : showContent(sceneTable()).images) {
        if (image.name == name) {
            return image;
        }
    }
    throw std::invalid_argument("no pack entry " + name);
}

testsupport::Image encodedAndDecoded(PackImage const& entry) {
    const std::vector<std::uint8_t> file = makeShowImage(entry);
    return testsupport::decodeDxt1(file.data() + pack::ddsHeaderSize, entry.width, entry.height);
}

RgbImage paintedAs(PackImage const& entry) {
    for (const ShowImage& image : showImages()) {
        if (image.name == entry.name) {
            return image.paint(entry);
        }
    }
    throw std::invalid_argument("no painter for " + entry.name);
}

bool isBlack(const std::uint8_t* pixel) {
    return pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0;
}

TEST(Materials, EachPainterMakesItsDeclaredSizeAndTheSameBytesTwice) {
    for (const char* name : materialImages) {
        SCOPED_TRACE(name);
        // A small, unequal size, so a painter that confuses width and height or assumes 2048 shows it.
        PackImage entry = declared(name);
        entry.width = 256;
        entry.height = 128;
        const RgbImage first = paintedAs(entry);
        EXPECT_EQ(first.width, 256);
        EXPECT_EQ(first.height, 128);
        EXPECT_EQ(first.rgb.size(), std::size_t(256 * 128 * 3));
        EXPECT_TRUE(first.rgb == paintedAs(entry).rgb);
    }
}

TEST(Materials, PlantLeavesSurviveTheBlocksAndTheEmptyTexelsStayExactlyBlack) {
    const PackImage entry = declared("bigplant.dds");
    ASSERT_TRUE(entry.blackIsEmpty);
    const RgbImage painted = paintPlantLeaves(entry);
    const testsupport::Image decoded = encodedAndDecoded(entry);
    std::size_t leafTexels = 0;
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < std::size_t(entry.width) * std::size_t(entry.height); ++i) {
        const bool empty = isBlack(&painted.rgb[i * 3]);
        leafTexels += empty ? 0 : 1;
        wrong += empty != isBlack(&decoded.rgba[i * 4]) ? 1 : 0;
    }
    EXPECT_EQ(wrong, 0u);
    // The card is mostly leaves and mostly air, not either alone.
    EXPECT_GT(leafTexels, painted.rgb.size() / 3 / 5);
    EXPECT_LT(leafTexels, painted.rgb.size() / 3 * 4 / 5);
}

TEST(Materials, TelevisionPictureIsBlackOutsideTheScreenAndLitInside) {
    const PackImage entry = declared("tv_emit.dds");
    const testsupport::Image decoded = encodedAndDecoded(entry);
    const UvRect screen = regions::tvScreen;
    std::size_t litOutside = 0;
    std::size_t darkInside = 0;
    for (int y = 0; y < entry.height; ++y) {
        for (int x = 0; x < entry.width; ++x) {
            const float u = (float(x) + 0.5f) / float(entry.width);
            const float v = (float(y) + 0.5f) / float(entry.height);
            // The casing's plastic glows in bands across the whole image, clear of the black corner.
            const auto inBand = [v](const UvRect& rect) { return v >= rect.min.y && v < rect.max.y; };
            if (inBand(regions::tvCasing) || inBand(regions::tvBack)) {
                continue;
            }
            const bool inside =
                u >= screen.min.x && u < screen.max.x && v >= screen.min.y && v < screen.max.y;
            const bool black =
                isBlack(&decoded.rgba[(std::size_t(y) * std::size_t(entry.width) + std::size_t(x)) * 4]);
            litOutside += !inside && !black ? 1 : 0;
            darkInside += inside && black ? 1 : 0;
        }
    }
    EXPECT_EQ(litOutside, 0u);
    // The jitter only moves texels that are not black, so every part of the picture should have colour.
    EXPECT_EQ(darkInside, 0u);
}

TEST(Materials, NormalMapsHoldUnitNormalsPointingOutOfTheSurface) {
    for (const char* name : {"sofa_norm.dds", "coffeetable_norm.dds", "plywood_norm.dds"}) {
        SCOPED_TRACE(name);
        PackImage entry = declared(name);
        entry.width = 512;
        entry.height = 512;
        const RgbImage painted = paintedAs(entry);
        const testsupport::Image decoded = encodedAndDecoded(entry);
        std::size_t notUnit = 0;
        std::size_t inward = 0;
        std::size_t tilted = 0;
        const auto normalAt = [](const std::uint8_t* rgb) {
            return glm::vec3(rgb[0], rgb[1], rgb[2]) / 255.0f * 2.0f - 1.0f;
        };
        const std::size_t texels = painted.rgb.size() / 3;
        for (std::size_t i = 0; i < texels; ++i) {
            const glm::vec3 n = normalAt(&painted.rgb[i * 3]);
            // Eight bits a channel allow about 1/128 of error in each component.
            notUnit += std::abs(glm::length(n) - 1.0f) > 0.02f ? 1 : 0;
            tilted += std::abs(n.x) + std::abs(n.y) > 0.05f ? 1 : 0;
            // The blocks blend between two normals of the block, which may shorten them, never turn them in.
            inward += normalAt(&decoded.rgba[i * 4]).z < 0.5f ? 1 : 0;
        }
        EXPECT_EQ(notUnit, 0u);
        EXPECT_EQ(inward, 0u);
        // A map that is flat nearly everywhere would show none of the weave, grain or plies.
        EXPECT_GT(tilted, texels / 4);
    }
}

}  // namespace
