// The show's words: the title picture and the text images of the effect scenes, all set in the display
// face by the text setter. Each layout follows how its scene's shader samples the picture:
//
// - Bottle (square image, repeated): the whole width spans the screen and scrolls, so the line is one loop
//   exactly as wide as the image; the height spans the screen too, so letters are drawn taller by the
//   screen's aspect. The shader shows the image's colours and draws a dark red shadow down and right.
// - Burger and Toilet: the image is a mask (every non-black texel becomes the shader's one light colour,
//   black above a letter becomes its dark edge), full screen and upright, with a wave that moves rows up to
//   5 % (Burger) or scales up to 4 % about the top left corner (Toilet): margins keep wrapped edges empty.
// - People: full screen, its rows stretched about the image's middle row, which shows a third of the way
//   down from the middle of the screen; the image's colours with a teal shadow down and right.
// - Credits: the title shown as it is, stretched over the window; black would show as black, so the whole
//   picture is painted.
//
// In the images where black is empty, every texel is exactly black or clearly coloured: coverage is cut at
// one half and the antialiased inner edge blends between two inks well above black, so neither the DXT1
// blocks nor the shaders' black tests see a near-black fringe.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "show_images.h"
#include "text_setter.h"

namespace {

struct Colour {
    float r, g, b;  // 0 to 255
};

// The show's accent, a warm coral, and the letters' other inks.
constexpr Colour coral{255.0f, 94.0f, 77.0f};
constexpr Colour white{255.0f, 255.0f, 255.0f};
// Dark wine for outlines: dark on screen, yet far enough above black that no edge texel reads as empty.
constexpr Colour outlineInk{96.0f, 24.0f, 44.0f};

Colour mix(Colour a, Colour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

RgbImage blankImage(PackImage const& declared) {
    return {declared.width, declared.height,
            std::vector<std::uint8_t>(std::size_t(declared.width) * std::size_t(declared.height) * 3, 0)};
}

std::uint8_t* pixel(RgbImage& image, int x, int y) {
    return image.rgb.data() + (std::size_t(y) * std::size_t(image.width) + std::size_t(x)) * 3;
}

std::uint8_t level(float value) {
    return std::uint8_t(std::clamp(value, 0.0f, 255.0f) + 0.5f);
}

void put(std::uint8_t* target, Colour colour) {
    target[0] = level(colour.r);
    target[1] = level(colour.g);
    target[2] = level(colour.b);
}

Colour get(const std::uint8_t* source) {
    return {float(source[0]), float(source[1]), float(source[2])};
}

// Letters on an empty picture: a pixel is ink where the letter covers at least half of it; every other
// pixel stays black.
void inkLetters(RgbImage& image, Coverage const& fill, Colour letter) {
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (fill.at(x, y) >= 128) {
                put(pixel(image, x, y), letter);
            }
        }
    }
}

// The same with an outline: ink where the letter or its outline covers at least half of a pixel, coloured
// from the outline ink (outside) to the letter ink (inside). The colours meet in a ramp `softness` texels
// either side of the letter's edge, so that the edge stays smooth on screen however the shader scales and
// moves the picture; the ramp keeps between the two inks, well above black.
void inkOutlinedLetters(RgbImage& image, Coverage const& fill, Coverage const& ring, Colour letter,
                        Colour edge, int softness) {
    const Coverage soft = softened(fill, softness);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (std::max(fill.at(x, y), ring.at(x, y)) >= 128) {
                const float t = float(soft.at(x, y)) / 255.0f;
                put(pixel(image, x, y), mix(edge, letter, t * t * (3.0f - 2.0f * t)));
            }
        }
    }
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

// A line centred on centreX with its baseline at `baseline`.
void drawCentred(TextSetter const& setter, std::string_view line, TextStyle const& style, float centreX,
                 float baseline, Coverage& fill, Coverage* ring = nullptr) {
    setter.draw(line, style, centreX - setter.measure(line, style) / 2.0f, baseline, fill, ring);
}

// A style whose capital letters are `fraction` of the image's height.
TextStyle capsOf(PackImage const& declared, float fraction, float outline = 0.0f) {
    TextStyle style;
    style.capHeight = fraction * float(declared.height);
    style.outline = outline * style.capHeight;
    style.tracking = 0.04f * style.capHeight;
    return style;
}

// --- the title ---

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

// --- the queue ---

// The two lines of the queue, stacked in the left third of the picture about the band's middle, so that
// the toilet stands clear of them on the right while its lid lifts. The left side is also where the
// shader's scaling about the image's top left corner moves them least, and the lines keep clear of the 4 %
// it wraps in from the far edges.
void setQueueLines(PackImage const& declared, Coverage& fill, Coverage* ring) {
    const TextSetter setter;
    const float width = float(declared.width);
    const float height = float(declared.height);
    TextStyle large = capsOf(declared, 0.11f, 0.05f);
    drawCentred(setter, "NOW SERVING", large, width * 0.265f, height * 0.44f, fill, ring);
    drawCentred(setter, "NUMBER 99", large, width * 0.265f, height * 0.615f, fill, ring);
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

RgbImage paintBottleScroller(PackImage const& declared) {
    // One loop of the line across the whole width, as the band scrolls through it and wraps round.
    const std::string_view line = "UNLIMITED REFILLS \xE2\x80\xA2 THE BOTTLES DANCE \xE2\x80\xA2 ";
    const TextSetter setter;
    // The square image spans a 16:9 screen both ways (1920x1080, 1280x720): letters drawn that much taller
    // show in the face's own proportions.
    const float screenAspect = 16.0f / 9.0f;
    TextStyle style;
    style.capHeight = 100.0f;
    style.tracking = 0.05f * style.capHeight;
    const float fitted = float(declared.width) / setter.measure(line, style);
    style.capHeight *= fitted;
    style.tracking *= fitted;
    style.outline = 0.07f * style.capHeight;
    style.stretch = screenAspect;
    // The band's middle shows at about v = 0.05: centre the capitals there.
    const float capsOnImage = style.capHeight * style.stretch;
    const float baseline = 0.06f * float(declared.height) + capsOnImage * 0.5f;
    Coverage fill(declared.width, declared.height, true);
    Coverage ring(declared.width, declared.height, true);
    setter.draw(line, style, 0.0f, baseline, fill, &ring);
    RgbImage image = blankImage(declared);
    // The picture shows about a texel a pixel across and two a pixel up.
    inkOutlinedLetters(image, fill, ring, coral, outlineInk, 3);
    return image;
}

RgbImage paintBurgerText(PackImage const& declared) {
    // The shader draws every ink texel in one light colour, too close to the light grey backdrop to read
    // alone, and the dark colour only on empty texels whose neighbour one shadow offset above is ink. So the
    // letters are striped: ink and empty rows alternating at that offset turn every empty row inside a
    // letter dark, light and dark bands that read on any backdrop.
    const TextSetter setter;
    const float width = float(declared.width);
    const float height = float(declared.height);
    const float shadowOffset = 0.004f * height;
    const TextStyle style = capsOf(declared, 0.12f);
    RgbImage image = blankImage(declared);
    // Above and below the box, inside the letterbox even at the top and bottom of the wave.
    const float baselines[] = {height * 0.32f, height * 0.78f};
    const std::string_view lines[] = {"THE BURGER", "HAS LEFT THE BOX"};
    for (int line = 0; line < 2; ++line) {
        Coverage fill(declared.width, declared.height);
        drawCentred(setter, lines[line], style, width * 0.5f, baselines[line], fill);
        const float capTop = baselines[line] - style.capHeight;
        for (int y = 0; y < declared.height; ++y) {
            // Rows above the capitals (none in this face but accents) count as the first band.
            const bool emptyBand = int(std::max(0.0f, float(y) - capTop) / shadowOffset) % 2 == 1;
            if (emptyBand) {
                std::fill_n(fill.value.begin() + std::ptrdiff_t(y) * declared.width, declared.width, 0);
            }
        }
        inkLetters(image, fill, white);
    }
    return image;
}

RgbImage paintQueueText(PackImage const& declared) {
    Coverage fill(declared.width, declared.height);
    setQueueLines(declared, fill, nullptr);
    RgbImage image = blankImage(declared);
    inkLetters(image, fill, coral);
    return image;
}

RgbImage paintQueueBorder(PackImage const& declared) {
    // The outline of the queue's lines alone: the border that goes with the main text.
    Coverage fill(declared.width, declared.height);
    Coverage ring(declared.width, declared.height);
    setQueueLines(declared, fill, &ring);
    RgbImage image = blankImage(declared);
    inkLetters(image, ring, coral);
    return image;
}

RgbImage paintPeopleBanner(PackImage const& declared) {
    const TextSetter setter;
    // The image's middle row stays put on screen while the wave stretches the rows about it.
    const TextStyle style = capsOf(declared, 0.105f, 0.07f);
    Coverage fill(declared.width, declared.height);
    Coverage ring(declared.width, declared.height);
    drawCentred(setter, "BEST SEATS IN THE HOUSE", style, float(declared.width) * 0.5f,
                float(declared.height) * 0.5f + style.capHeight * 0.5f, fill, &ring);
    RgbImage image = blankImage(declared);
    // Two texels a pixel across, up to two up where the wave squeezes the rows.
    inkOutlinedLetters(image, fill, ring, white, outlineInk, 4);
    return image;
}
