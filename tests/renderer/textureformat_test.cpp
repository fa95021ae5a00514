/*
 * Checks two functions that need no GL context: the mapping from texture format to GL internal
 * format, with its exception for other values, and the byte size of a DXT1 image.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "textureformat.h"

namespace {

// The GL enumerators, without pulling a GL header into a unit test.
constexpr unsigned glRGB8 = 0x8051;
constexpr unsigned glRGB16F = 0x881B;
constexpr unsigned glRGBA8 = 0x8058;

TEST(TextureFormat, MapsTheTargetFormatsToTheirGLInternalFormats) {
    EXPECT_EQ(rendo::toGLFormat(rendo::TextureFormat::RGB8), glRGB8);
    EXPECT_EQ(rendo::toGLFormat(rendo::TextureFormat::RGB16F), glRGB16F);
    EXPECT_EQ(rendo::toGLFormat(rendo::TextureFormat::RGBA8), glRGBA8);
}

TEST(TextureFormat, RejectsInvalidAndUnknownValues) {
    // The cast makes enum values that have no format, so the function must reject them itself and
    // not rely on the type.
    for (int value : {0, 4, -1, 255}) {
        SCOPED_TRACE(value);
        try {
            rendo::toGLFormat(static_cast<rendo::TextureFormat>(value));
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "unknown texture format");
        }
    }
}

// Each side is rounded up to whole 4x4 blocks: 5x4 is 2 x 1 blocks and so 16 bytes, 6x6 is 2 x 2
// blocks and 32. A zero or negative side gives 0.
TEST(Dxt1ImageSize, CountsWholeBlocksOfEightBytes) {
    struct Case {
        int width;
        int height;
        std::size_t bytes;
    };
    const Case cases[] = {
        {4, 4, 8},
        {1, 1, 8},
        {5, 4, 16},
        {4, 5, 16},
        {6, 6, 32},
        {8, 8, 32},
        {3840, 2160, 4147200},        // 960 x 540 blocks
        {1920, 1080, 1036800},        // 480 x 270 blocks
        {65536, 65536, 2147483648u},  // past the range of int: counted without overflow
        {0, 4, 0},
        {4, 0, 0},
        {-4, 4, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rendo::dxt1ImageSize(c.width, c.height), c.bytes) << c.width << "x" << c.height;
    }
}

}  // namespace
