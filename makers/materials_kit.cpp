/*
 * Provides pixel-level groundwork for textures: row-by-row colour and height buffers, repeatable
 * noise, a rounded-box distance and conversion to 8-bit RGB. Colours leave through toRgbImage,
 * heights through normalMapOf. softNoise builds on valueNoise, which builds on hash; none of them
 * keeps state, so equal arguments give equal values.
 */
#include "materials_kit.h"

#include <cmath>

namespace paint {

Canvas::Canvas(int width, int height, Colour fill)
    : width(width), height(height), pixels(std::size_t(width) * std::size_t(height), fill) {}

HeightField::HeightField(int width, int height)
    : width(width), height(height), heights(std::size_t(width) * std::size_t(height), 0.0f) {}

PixelRect pixelRect(UvRect rect, int width, int height) {
    // Rounds to the nearest pixel edge, so regions sharing a border get the same column: u = 0.3
    // of 256 is 76.8, hence 77. The upper clamp is the width itself, so u = 1 gives the edge after
    // the last column.
    const auto column = [width](float u) { return std::clamp(int(std::lround(u * float(width))), 0, width); };
    const auto row = [height](float v) { return std::clamp(int(std::lround(v * float(height))), 0, height); };
    return {column(rect.min.x), row(rect.min.y), column(rect.max.x), row(rect.max.y)};
}

RgbImage toRgbImage(Canvas const& canvas) {
    RgbImage image{canvas.width, canvas.height, std::vector<std::uint8_t>(canvas.pixels.size() * 3)};
    std::uint8_t* out = image.rgb.data();
    for (const Colour& c : canvas.pixels) {
        // Adding 0.5 before the cast rounds to nearest, so 0.5 becomes 128; clamping first keeps
        // the value within a byte.
        for (int channel = 0; channel < 3; ++channel) {
            *out++ = std::uint8_t(std::clamp(c[channel], 0.0f, 1.0f) * 255.0f + 0.5f);
        }
    }
    return image;
}

RgbImage normalMapOf(HeightField const& field, float strength) {
    const int w = field.width;
    const int h = field.height;
    RgbImage image{w, h, std::vector<std::uint8_t>(std::size_t(w) * std::size_t(h) * 3)};
    for (int y = 0; y < h; ++y) {
        // Neighbours wrap around the edges; rows are looked up once per row, columns by a compare.
        const float* row = field.heights.data() + std::size_t(y) * std::size_t(w);
        // Adding h - 1 instead of subtracting 1 keeps the operand from going negative: row 0 of
        // 256 wraps to 255.
        const float* above = field.heights.data() + std::size_t((y + h - 1) % h) * std::size_t(w);
        const float* below = field.heights.data() + std::size_t((y + 1) % h) * std::size_t(w);
        std::uint8_t* out = image.rgb.data() + std::size_t(y) * std::size_t(w) * 3;
        for (int x = 0; x < w; ++x) {
            const int left = x == 0 ? w - 1 : x - 1;
            const int right = x == w - 1 ? 0 : x + 1;
            // Half the difference across two pixels is the slope per pixel.
            const float dx = (row[right] - row[left]) * 0.5f * strength;
            const float dy = (below[x] - above[x]) * 0.5f * strength;
            // Normalizes (-dx, -dy, 1); flat ground gives (0, 0, 1), stored as 128, 128, 255.
            const float scale = 1.0f / std::sqrt(dx * dx + dy * dy + 1.0f);
            const float n[3] = {-dx * scale, -dy * scale, scale};
            for (int channel = 0; channel < 3; ++channel) {
                *out++ = std::uint8_t(std::clamp(n[channel] * 0.5f + 0.5f, 0.0f, 1.0f) * 255.0f + 0.5f);
            }
        }
    }
    return image;
}

float hash(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    // A few rounds of multiply and xor-shift (after the well-known integer hash finalisers): cheap and
    // without visible lattice patterns.
    std::uint32_t h = std::uint32_t(x) * 0x8da6b343u ^ std::uint32_t(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    // Keeps the top 24 bits, which a float holds exactly, so the result can be 0 but never reaches
    // 1.
    return float(h >> 8) * (1.0f / 16777216.0f);
}

float valueNoise(float x, float y, int periodX, int periodY, std::uint32_t seed) {
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const float tx = x - fx;
    const float ty = y - fy;
    // One wrap per axis: the neighbour is the next point, or the first again past the period's end.
    const int x0 = ((int(fx) % periodX) + periodX) % periodX;
    // C++ remainders keep the sign, so the period is added and reduced again: cell -1 of 4 becomes
    // 3. Periods must be positive.
    const int y0 = ((int(fy) % periodY) + periodY) % periodY;
    const int x1 = x0 + 1 == periodX ? 0 : x0 + 1;
    const int y1 = y0 + 1 == periodY ? 0 : y0 + 1;
    // This curve is flat at 0 and 1, so the slope does not jump between cells.
    const float sx = tx * tx * (3.0f - 2.0f * tx);
    const float sy = ty * ty * (3.0f - 2.0f * ty);
    const float h00 = hash(x0, y0, seed);
    const float h01 = hash(x0, y1, seed);
    const float top = h00 + (hash(x1, y0, seed) - h00) * sx;
    const float bottom = h01 + (hash(x1, y1, seed) - h01) * sx;
    return top + (bottom - top) * sy;
}

float softNoise(float x, float y, int periodX, int periodY, std::uint32_t seed) {
    // The finer layer doubles its periods along with its coordinates, so the sum still repeats
    // after periodX and periodY. Weights 2 and 1 over 3 keep the range.
    return (valueNoise(x, y, periodX, periodY, seed) * 2.0f +
            valueNoise(x * 2.0f, y * 2.0f, periodX * 2, periodY * 2, seed + 1)) /
           3.0f;
}

float roundedBoxDistance(glm::vec2 p, glm::vec2 centre, glm::vec2 halfSize, float radius) {
    // Measures from the box shrunk by `radius`, which is subtracted again below. For half size (4,
    // 2), radius 1 and p 6 to the right of centre, q is (3, -1) and the distance 3 - 1 = 2; inside
    // it is negative.
    const glm::vec2 q = glm::abs(p - centre) - halfSize + glm::vec2(radius);
    return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

}  // namespace paint
