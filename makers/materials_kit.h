// A small toolkit for the painted materials: a float canvas, region painting through a per-pixel function,
// cheap tiling value noise from an integer hash, soft shapes, and normal maps from height fields.
//
// Not a general image library: no resampling, no alpha, no blending modes beyond what the painters need.
// Everything is deterministic (integer hashes, no random state, no threads) so the same source paints the
// same bytes.
//
// Use: make a Canvas (colours) or a HeightField, fill regions with paintRegion / shapeRegion, then turn it
// into the 8-bit picture with toRgbImage or normalMapOf. The canvas owns its pixels.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "mesh_builder.h"
#include "rgb_image.h"

namespace paint {

using Colour = glm::vec3;  // 0 to 1 per channel, as stored in the texture (the shader decodes the gamma)

// A colour from 8-bit values.
constexpr Colour bytes(int r, int g, int b) {
    return {float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f};
}

// The show's accent, a warm coral.
inline constexpr Colour accent = bytes(255, 94, 77);
// The printed pictures' other inks (the television's test card, the beer label, the burger box lid).
inline constexpr Colour navy = bytes(24, 34, 74);
inline constexpr Colour white = bytes(250, 248, 242);

// A picture being painted, rows top to bottom like RgbImage.
struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<Colour> pixels;

    Canvas(int width, int height, Colour fill = Colour(0.0f));
    Colour& at(int x, int y) { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

// Surface heights for a normal map, 0 flat; one value a pixel.
struct HeightField {
    int width = 0;
    int height = 0;
    std::vector<float> heights;

    HeightField(int width, int height);
    float& at(int x, int y) { return heights[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

// Where a pixel lies: its column and row, its texture coordinate over the whole image (pixel centres), and
// its coordinate inside the region being painted (0 to 1 across the rectangle).
struct Pixel {
    int x = 0;
    int y = 0;
    glm::vec2 uv;
    glm::vec2 local;
};

// The pixel rectangle [x0, x1) x [y0, y1) that a texture rectangle covers on a width x height image.
struct PixelRect {
    int x0, y0, x1, y1;
};
PixelRect pixelRect(UvRect rect, int width, int height);

// Calls `paint(Pixel)` for each pixel of `rect` and stores the result (a Colour on a Canvas, a float on a
// HeightField).
template <class Image, class Painter>
void paintRegion(Image& image, UvRect rect, Painter paint) {
    const PixelRect r = pixelRect(rect, image.width, image.height);
    const float spanX = float(r.x1 - r.x0);
    const float spanY = float(r.y1 - r.y0);
    for (int y = r.y0; y < r.y1; ++y) {
        Pixel p;
        p.y = y;
        p.uv.y = (float(y) + 0.5f) / float(image.height);
        p.local.y = (float(y - r.y0) + 0.5f) / spanY;
        for (int x = r.x0; x < r.x1; ++x) {
            p.x = x;
            p.uv.x = (float(x) + 0.5f) / float(image.width);
            p.local.x = (float(x - r.x0) + 0.5f) / spanX;
            image.at(x, y) = paint(p);
        }
    }
}

inline UvRect wholeImage() {
    return UvRect{{0.0f, 0.0f}, {1.0f, 1.0f}};
}

// The 8-bit picture of a canvas, each channel clamped to 0..1 and rounded.
RgbImage toRgbImage(Canvas const& canvas);

// The tangent-space normal map of a height field: x along u (columns), y along v (rows), z out of the
// surface, stored as normal * 0.5 + 0.5. `strength` scales the slopes (height units per pixel); differences
// wrap around the edges, so a tiling height field gives a tiling normal map.
RgbImage normalMapOf(HeightField const& field, float strength);

// A value from 0 to 1 for the integer lattice point (x, y) and a seed: an integer hash, the same everywhere.
float hash(std::int32_t x, std::int32_t y, std::uint32_t seed);

// Smooth value noise from 0 to 1 at (x, y) in lattice units; the lattice repeats every periodX by periodY
// points, so noise over a whole tile of that many units tiles seamlessly.
float valueNoise(float x, float y, int periodX, int periodY, std::uint32_t seed);

// Two octaves of value noise, the second at twice the frequency and half the weight, from 0 to 1.
float softNoise(float x, float y, int periodX, int periodY, std::uint32_t seed);

inline float smoothStep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// 1 inside, 0 outside a shape given by its signed distance (negative inside), with an edge `soft` wide.
inline float inside(float signedDistance, float soft) {
    return 1.0f - smoothStep(-0.5f * soft, 0.5f * soft, signedDistance);
}

// Signed distance to a rectangle with rounded corners, centre and half size given.
float roundedBoxDistance(glm::vec2 p, glm::vec2 centre, glm::vec2 halfSize, float radius);

}  // namespace paint
