// The title picture, set in the display face by the text setter (text_pictures.h): shown as it is,
// stretched over the window; black would show as black, so the whole picture is painted.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "credits_makers.h"
#include "text_pictures.h"
#include "text_setter.h"

using namespace texts;

namespace {

Colour get(const std::uint8_t* source) {
    return {float(source[0]), float(source[1]), float(source[2])};
}

// Letters over a painted picture, antialiased.
void inkOver(RgbImage& image, Coverage const& fill, Colour letter) {
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t cover = fill.at(x, y);
            if (cover != 0) {
                std::uint8_t* target = pixel(image, x, y);
                put(target, mix(get(target), letter, float(cover) / 255.0f));
            }
        }
    }
}

// A small integer hash, so that the stars and the houses' windows are scattered the same way every time.
std::uint32_t scatter(std::uint32_t value) {
    value ^= value >> 16;
    value *= 0x7feb352dU;
    value ^= value >> 15;
    value *= 0x846ca68bU;
    value ^= value >> 16;
    return value;
}

float unit(std::uint32_t value) {
    return float(scatter(value) & 0xffffU) / 65535.0f;
}

// The evening sky over a row of houses with lit windows: night blue at the top, dusk plum towards the
// roofs, a warm glow behind the name. Nothing of it is black.
void paintEvening(RgbImage& image) {
    const float width = float(image.width);
    const float height = float(image.height);
    const Colour skyTop{14.0f, 22.0f, 56.0f};
    const Colour skyLow{78.0f, 36.0f, 78.0f};
    const Colour glow{96.0f, 38.0f, 30.0f};
    // The glow is a round Gaussian: its rows and columns factor apart.
    std::vector<float> across(std::size_t(image.width));
    for (int x = 0; x < image.width; ++x) {
        const float dx = (float(x) - width * 0.5f) / (height * 0.75f);
        across[std::size_t(x)] = std::exp(-dx * dx);
    }
    for (int y = 0; y < image.height; ++y) {
        const Colour sky = mix(skyTop, skyLow, std::pow(float(y) / height, 1.4f));
        const float dy = (float(y) - height * 0.45f) / (height * 0.4f);
        const float down = std::exp(-dy * dy);
        for (int x = 0; x < image.width; ++x) {
            const float warmth = across[std::size_t(x)] * down;
            put(pixel(image, x, y),
                {sky.r + glow.r * warmth, sky.g + glow.g * warmth, sky.b + glow.b * warmth});
        }
    }
    // Stars in the upper sky, small soft discs.
    const Colour starlight{255.0f, 238.0f, 206.0f};
    for (std::uint32_t star = 0; star < 140; ++star) {
        const float cx = unit(star * 3 + 1) * width;
        const float cy = unit(star * 3 + 2) * height * 0.62f;
        const float radius = 2.0f + 4.0f * unit(star * 3 + 3) * unit(star * 7 + 5);
        const float strength = 0.45f + 0.55f * unit(star * 11 + 7);
        for (int y = int(cy - radius - 1); y <= int(cy + radius + 1); ++y) {
            for (int x = int(cx - radius - 1); x <= int(cx + radius + 1); ++x) {
                if (x < 0 || y < 0 || x >= image.width || y >= image.height) {
                    continue;
                }
                const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
                const float cover = std::clamp(radius - d, 0.0f, 1.0f) * strength;
                std::uint8_t* target = pixel(image, x, y);
                put(target, mix(get(target), starlight, cover));
            }
        }
    }
    // The houses: walls with pitched roofs along the bottom edge, two or three windows each.
    const Colour wall{34.0f, 22.0f, 48.0f};
    const Colour windowLit{255.0f, 196.0f, 112.0f};
    const Colour windowDark{54.0f, 40.0f, 70.0f};
    float left = -40.0f;
    for (std::uint32_t house = 0; left < width; ++house) {
        const float houseWidth = height * (0.10f + 0.09f * unit(house * 5 + 101));
        const float wallTop = height * (0.86f + 0.06f * unit(house * 5 + 102));
        const float roof = houseWidth * (0.28f + 0.12f * unit(house * 5 + 103));
        for (int y = std::max(0, int(wallTop - roof)); y < image.height; ++y) {
            for (int x = std::max(0, int(left)); x < std::min(image.width, int(left + houseWidth)); ++x) {
                // The roof's slope: the distance from the middle rises towards the eaves.
                const float across =
                    std::abs(float(x) + 0.5f - (left + houseWidth * 0.5f)) / (houseWidth * 0.5f);
                const float top = wallTop - roof * (1.0f - across);
                const float cover = std::clamp(float(y) + 1.0f - top, 0.0f, 1.0f);
                std::uint8_t* target = pixel(image, x, y);
                put(target, mix(get(target), wall, cover));
            }
        }
        const int windows = 2 + int(unit(house * 5 + 104) * 1.99f);
        const float windowSize = height * 0.026f;
        for (int w = 0; w < windows; ++w) {
            const float wx = left + houseWidth * (float(w) + 0.5f) / float(windows) - windowSize * 0.5f;
            const float wy = wallTop + height * 0.025f;
            const Colour light =
                unit(house * 17 + std::uint32_t(w) * 3 + 105) < 0.6f ? windowLit : windowDark;
            for (int y = int(wy); y < int(wy + windowSize * 1.2f) && y < image.height; ++y) {
                for (int x = std::max(0, int(wx)); x < std::min(image.width, int(wx + windowSize)); ++x) {
                    put(pixel(image, x, y), light);
                }
            }
        }
        left += houseWidth + height * 0.01f;
    }
}

}  // namespace

RgbImage paintTitle(PackImage const& declared) {
    RgbImage image = blankImage(declared);
    paintEvening(image);
    const TextSetter setter;
    const float width = float(declared.width);
    const float height = float(declared.height);

    Coverage shadow(declared.width, declared.height);
    Coverage name(declared.width, declared.height);
    const TextStyle nameStyle = capsOf(declared, 0.27f);
    drawCentred(setter, "QUILLFEN", nameStyle, width * 0.5f + nameStyle.capHeight * 0.035f,
                height * 0.58f + nameStyle.capHeight * 0.05f, shadow);
    drawCentred(setter, "QUILLFEN", nameStyle, width * 0.5f, height * 0.58f, name);
    inkOver(image, shadow, {20.0f, 10.0f, 34.0f});
    inkOver(image, name, coral);

    Coverage words(declared.width, declared.height);
    TextStyle small = capsOf(declared, 0.032f);
    small.tracking = 0.3f * small.capHeight;
    drawCentred(setter, "ONE EVENING AT HOME", small, width * 0.5f, height * 0.245f, words);
    TextStyle credits = capsOf(declared, 0.036f);
    credits.tracking = 0.12f * credits.capHeight;
    drawCentred(setter, "CODE \xC2\xB7 MODELS \xC2\xB7 PICTURES \xC2\xB7 MUSIC", credits, width * 0.5f,
                height * 0.695f, words);
    drawCentred(setter, "ALL BY THE QUILLFEN TEAM", credits, width * 0.5f, height * 0.765f, words);
    inkOver(image, words, {255.0f, 240.0f, 226.0f});

    // A coral rule between the name and the credits.
    for (int y = int(height * 0.625f); y < int(height * 0.625f) + 8; ++y) {
        for (int x = int(width * 0.38f); x < int(width * 0.62f); ++x) {
            put(pixel(image, x, y), coral);
        }
    }
    return image;
}
