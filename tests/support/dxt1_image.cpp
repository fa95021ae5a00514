/*
 * Turns 8-byte blocks into RGBA pixels: the end colours of a block give a palette of four, and a
 * 2-bit index per pixel picks from it. Sides that are not multiples of 4 are rounded up to whole
 * blocks, so a 5x5 image reads 2x2 blocks, 32 bytes, which the caller must supply.
 */
#include "dxt1_image.h"

#include <array>

namespace testsupport {

namespace {

std::array<int, 3> expand565(unsigned value) {
    const int r = static_cast<int>((value >> 11) & 31);
    const int g = static_cast<int>((value >> 5) & 63);
    const int b = static_cast<int>(value & 31);
    // Repeating the top bits in the low ones reaches the full range: 31 gives 248 | 7 = 255.
    return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

}  // namespace

Image decodeDxt1(const std::uint8_t* blocks, int width, int height) {
    Image image;
    image.width = width;
    image.height = height;
    // Alpha gets its final 255 here, since the loops below write r, g and b only.
    image.rgba.assign(static_cast<std::size_t>(width) * height * 4, 255);
    const int blocksWide = (width + 3) / 4;
    for (int by = 0; by < (height + 3) / 4; ++by) {
        for (int bx = 0; bx < blocksWide; ++bx) {
            const std::uint8_t* block = blocks + (static_cast<std::size_t>(by) * blocksWide + bx) * 8;
            const unsigned c0 = block[0] | (block[1] << 8);
            const unsigned c1 = block[2] | (block[3] << 8);
            std::array<std::array<int, 3>, 4> palette{expand565(c0), expand565(c1), {}, {}};
            for (int c = 0; c < 3; ++c) {
                // The packed values are compared, not the expanded colours. When c0 is not
                // greater, index 2 is the midpoint and index 3 is black.
                if (c0 > c1) {
                    palette[2][c] = (2 * palette[0][c] + palette[1][c]) / 3;
                    palette[3][c] = (palette[0][c] + 2 * palette[1][c]) / 3;
                } else {
                    palette[2][c] = (palette[0][c] + palette[1][c]) / 2;
                    palette[3][c] = 0;
                }
            }
            for (int y = 0; y < 4; ++y) {
                for (int x = 0; x < 4; ++x) {
                    const int px = bx * 4 + x;
                    const int py = by * 4 + y;
                    if (px >= width || py >= height) {
                        continue;
                    }
                    // One byte per row, leftmost pixel in the lowest bits: 0xE4 gives 0, 1, 2, 3.
                    const int index = (block[4 + y] >> (2 * x)) & 3;
                    std::uint8_t* out = &image.rgba[(static_cast<std::size_t>(py) * width + px) * 4];
                    for (int c = 0; c < 3; ++c) {
                        out[c] = static_cast<std::uint8_t>(palette[index][c]);
                    }
                }
            }
        }
    }
    return image;
}

}  // namespace testsupport
