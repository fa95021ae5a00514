/*
 * Inks letter coverage onto an 8-bit picture with a hard cut against the background, and works out
 * the type sizes. A style from typeStyle goes to drawCentred, which sets a line into the
 * coverages; the ink functions then read these at each pixel of the picture, so they must span its
 * whole width and height. Pixels not inked keep what the picture held.
 */
#include "text_pictures.h"

#include <algorithm>

namespace texts {

namespace {

std::uint8_t level(float value) {
    // Adding a half makes the cast round; 255.5 still becomes 255, so nothing wraps.
    return std::uint8_t(std::clamp(value, 0.0f, 255.0f) + 0.5f);
}

}  // namespace

Colour mix(Colour a, Colour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Does no bounds check; the pointer lasts until rgb is resized.
std::uint8_t* pixel(RgbImage& image, int x, int y) {
    return image.rgb.data() + (std::size_t(y) * std::size_t(image.width) + std::size_t(x)) * 3;
}

void put(std::uint8_t* target, Colour colour) {
    target[0] = level(colour.r);
    target[1] = level(colour.g);
    target[2] = level(colour.b);
}

void inkLetters(RgbImage& image, Coverage const& fill, Colour letter) {
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (fill.at(x, y) >= 128) {
                put(pixel(image, x, y), letter);
            }
        }
    }
}

void inkOutlinedLetters(RgbImage& image, Coverage const& fill, Coverage const& ring, Colour letter,
                        Colour edge, int softness) {
    const Coverage soft = softened(fill, softness);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (std::max(fill.at(x, y), ring.at(x, y)) >= 128) {
                // The softened coverage picks only the colour, not whether the pixel is inked: t =
                // 0.25 gives about 0.16 of the letter ink.
                const float t = float(soft.at(x, y)) / 255.0f;
                put(pixel(image, x, y), mix(edge, letter, t * t * (3.0f - 2.0f * t)));
            }
        }
    }
}

float capsShare(TypeSize size) {
    switch (size) {
        case TypeSize::Title:
            return 0.2f;
        case TypeSize::Headline:
            return 0.075f;
        case TypeSize::Caption:
            return 0.036f;
    }
    // Reached only by a value outside the three sizes.
    return 0.075f;
}

TextStyle typeStyle(TypeSize size, float rowsPerScreen, float stretch) {
    // A headline over 1080 rows gets capitals of 81 rows, or 40.5 with a stretch of 2; tracking
    // and outline shrink along.
    TextStyle style;
    // The capital height is counted before the stretch, so the share on screen stays the size's own.
    style.capHeight = capsShare(size) * rowsPerScreen / stretch;
    style.stretch = stretch;
    style.tracking = trackingShare * style.capHeight;
    style.outline = outlineShare * style.capHeight;
    return style;
}

void inkTypeLetters(RgbImage& image, Coverage const& fill, Coverage const& ring, Colour ink, int softness) {
    inkOutlinedLetters(image, fill, ring, ink, outlineInk, softness);
}

void drawCentred(TextSetter const& setter, std::string_view line, TextStyle const& style, float centreX,
                 float baseline, Coverage& fill, Coverage* ring) {
    setter.draw(line, style, centreX - setter.measure(line, style) / 2.0f, baseline, fill, ring);
}

}  // namespace texts
