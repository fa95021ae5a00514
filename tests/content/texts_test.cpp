// The show's text images as the pack holds them: the declared sizes, the same bytes on every run, and in
// the images whose black is empty no texel between empty and ink once DXT1 has coded them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "dds_writer.h"
#include "dxt1_image.h"
#include "scene_table.h"
#include "show_images.h"
#include "text_setter.h"

namespace {

PackImage declaredImage(std::string const& name) {
    for (const PackImage& image : showContent(sceneTable()).images) {
        if (image.name == name) {
            return image;
        }
    }
    throw std::invalid_argument("no scene declares " + name);
}

testsupport::Image decodedTexels(PackImage const& declared) {
    const std::vector<std::uint8_t> file = makeShowImage(declared);
    return testsupport::decodeDxt1(file.data() + pack::ddsHeaderSize, declared.width, declared.height);
}

// An ink texel has a channel at least this bright: far from black, so no shader mistakes it for empty.
constexpr int inkThreshold = 64;

class TextImageTest : public ::testing::TestWithParam<const char*> {};

TEST_P(TextImageTest, PaintsTheDeclaredSizeTheSameBytesEveryTime) {
    const PackImage declared = declaredImage(GetParam());
    const ShowImage* entry = nullptr;
    for (const ShowImage& image : showImages()) {
        entry = image.name == declared.name ? &image : entry;
    }
    ASSERT_NE(entry, nullptr);
    const auto start = std::chrono::steady_clock::now();
    const RgbImage picture = entry->paint(declared);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("painting %s took %.0f ms\n", declared.name.c_str(), seconds * 1000.0);
    EXPECT_EQ(picture.width, declared.width);
    EXPECT_EQ(picture.height, declared.height);
    EXPECT_EQ(makeShowImage(declared), makeShowImage(declared));
}

INSTANTIATE_TEST_SUITE_P(EveryTextImage, TextImageTest,
                         ::testing::Values("title.dds", "unlimited.dds", "burgertext.dds", "queue_main.dds",
                                           "queue_border.dds", "pants.dds"));

class LetteringTest : public ::testing::TestWithParam<const char*> {};

TEST_P(LetteringTest, EveryTexelIsEmptyOrClearlyInkAndMostAreEmpty) {
    const PackImage declared = declaredImage(GetParam());
    ASSERT_TRUE(declared.blackIsEmpty);
    const testsupport::Image texels = decodedTexels(declared);
    std::size_t empty = 0;
    std::size_t fringe = 0;
    for (std::size_t i = 0; i < texels.rgba.size(); i += 4) {
        const int brightest = std::max({texels.rgba[i], texels.rgba[i + 1], texels.rgba[i + 2]});
        empty += brightest == 0 ? 1 : 0;
        fringe += brightest > 0 && brightest < inkThreshold ? 1 : 0;
    }
    const double emptyShare = double(empty) / double(texels.rgba.size() / 4);
    EXPECT_EQ(fringe, 0u);
    // A few words over a mostly empty screen: enough ink to read, and the scene still shows through.
    EXPECT_GT(emptyShare, 0.5);
    EXPECT_LT(emptyShare, 0.99);
}

INSTANTIATE_TEST_SUITE_P(BlackIsEmpty, LetteringTest,
                         ::testing::Values("unlimited.dds", "burgertext.dds", "queue_main.dds",
                                           "queue_border.dds", "pants.dds"));

struct SoftEdge {
    const char* image;
    // How many of the image's texels a pixel of the 1920x1080 picture spans across, where its scene shows it.
    float texelsPerPixel;
};

class OutlineEdgeTest : public ::testing::TestWithParam<SoftEdge> {};

// Along every row, from the last texel still near the outline's ink to the first near the letter's: the
// ramp between the two inks, in texels. Its median must span at least two pixels of the picture, so the
// letter's edge does not stair-step as the scene's wave scales and moves it.
TEST_P(OutlineEdgeTest, TheLetterMeetsItsOutlineInARampAtLeastTwoPixelsWide) {
    const PackImage declared = declaredImage(GetParam().image);
    const ShowImage* entry = nullptr;
    for (const ShowImage& image : showImages()) {
        entry = image.name == declared.name ? &image : entry;
    }
    ASSERT_NE(entry, nullptr);
    const RgbImage picture = entry->paint(declared);
    auto brightness = [&](int x, int y) {
        const std::uint8_t* texel =
            picture.rgb.data() + (std::size_t(y) * std::size_t(picture.width) + x) * 3;
        return int(texel[0]) + int(texel[1]) + int(texel[2]);
    };
    // The outline is the darkest ink and the letter the brightest.
    int darkest = 765;
    int brightest = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const int value = brightness(x, y);
            if (value > 0) {
                darkest = std::min(darkest, value);
                brightest = std::max(brightest, value);
            }
        }
    }
    const int near = (brightest - darkest) / 10;
    std::vector<int> ramps;
    for (int y = 0; y < picture.height; y += 3) {
        int lastDark = -1;
        for (int x = 0; x < picture.width; ++x) {
            const int value = brightness(x, y);
            if (value == 0) {
                lastDark = -1;
            } else if (value <= darkest + near) {
                lastDark = x;
            } else if (value >= brightest - near && lastDark >= 0) {
                ramps.push_back(x - lastDark - 1);
                lastDark = -1;
            }
        }
    }
    ASSERT_GT(ramps.size(), 100u);
    std::nth_element(ramps.begin(), ramps.begin() + std::ptrdiff_t(ramps.size() / 2), ramps.end());
    const int median = ramps[ramps.size() / 2];
    std::printf("%s: outline to letter over %d texels (median of %zu edges), %.1f pixels on screen\n",
                declared.name.c_str(), median, ramps.size(), float(median) / GetParam().texelsPerPixel);
    EXPECT_GE(float(median), 2.0f * GetParam().texelsPerPixel);
}

// Bottle: the 2048-texel square spans the picture's width; People: the 3840-texel image does.
INSTANTIATE_TEST_SUITE_P(
    Outlined, OutlineEdgeTest,
    ::testing::Values(SoftEdge{"unlimited.dds", 2048.0f / 1920.0f}, SoftEdge{"pants.dds", 3840.0f / 1920.0f}),
    [](const testing::TestParamInfo<SoftEdge>& info) {
        return std::string(info.param.image).substr(0, std::string(info.param.image).find('.'));
    });

TEST(TitleImageTest, HoldsNoBlackForTheCreditsToShowAsHoles) {
    // The Credits scene shows the title as it is, black as black: the picture is painted edge to edge.
    const PackImage declared = declaredImage("title.dds");
    ASSERT_FALSE(declared.blackIsEmpty);
    const testsupport::Image texels = decodedTexels(declared);
    std::size_t black = 0;
    for (std::size_t i = 0; i < texels.rgba.size(); i += 4) {
        black += texels.rgba[i] == 0 && texels.rgba[i + 1] == 0 && texels.rgba[i + 2] == 0 ? 1 : 0;
    }
    EXPECT_EQ(black, 0u);
}

TEST(TextSetterTest, InkPastTheEdgeOfAWrappingCanvasComesInAtTheOtherSide) {
    const TextSetter setter;
    TextStyle style;
    style.capHeight = 20.0f;
    Coverage wrapping(64, 32, true);
    Coverage clipped(64, 32, false);
    // An I starting 2 pixels before the right edge, its baseline 4 rows below the top.
    setter.draw("I", style, 62.0f, 4.0f, wrapping);
    setter.draw("I", style, 62.0f, 4.0f, clipped);
    int wrappedIn = 0;
    int clippedIn = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 8; ++x) {
            wrappedIn += wrapping.at(x, y);
            clippedIn += clipped.at(x, y);
        }
    }
    EXPECT_GT(wrappedIn, 0);
    EXPECT_EQ(clippedIn, 0);
    // The letter's top, above row 0, comes in at the bottom rows.
    int bottom = 0;
    for (int x = 0; x < 64; ++x) {
        bottom += wrapping.at(x, 31);
    }
    EXPECT_GT(bottom, 0);
}

}  // namespace
