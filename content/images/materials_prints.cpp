// The printed pictures among the materials: the beer bottle's cap, glass and label (our own lager,
// Fenlight), the television's test card, and the burger box lid (our own burger bar, Big Drop). Lettering is
// set in the show's display face; the coral accent ties them to the rest of the show.
#include <cmath>

#include "materials_kit.h"
#include "materials_lettering.h"
#include "texture_layout.h"

using paint::Colour;

namespace {

constexpr float pi = 3.14159265f;

const Colour navy = paint::bytes(24, 34, 74);
const Colour cream = paint::bytes(246, 230, 196);
const Colour white = paint::bytes(250, 248, 242);

// Brown glass: dark amber with two soft painted reflections running down the bottle.
Colour brownGlass(paint::Pixel const& p) {
    const Colour amber = paint::bytes(112, 56, 18);
    const auto streak = [&](float centre, float width) {
        const float d = std::abs(std::remainder(p.uv.x - centre, 1.0f));
        return std::exp(-(d * d) / (width * width));
    };
    const float light = 0.8f * streak(0.18f, 0.025f) + 0.35f * streak(0.62f, 0.05f);
    return glm::mix(amber, paint::bytes(236, 170, 96), light);
}

// The crown cap in the accent colour, fluted around its skirt.
Colour crownCap(paint::Pixel const& p) {
    const float flute = 0.5f + 0.5f * std::cos(p.uv.x * 2.0f * pi * 21.0f);
    const float skirt = paint::smoothStep(0.35f, 0.6f, p.local.y);
    return paint::accent * (0.92f - 0.22f * skirt * flute + 0.08f * (1.0f - p.local.y));
}

// The style made smaller, if need be, so the line fits in `maxWidth` pixels.
paint::TextStyle fitted(paint::Lettering& lettering, std::string_view text, paint::TextStyle style,
                        float maxWidth) {
    const float width = lettering.width(text, style);
    if (width > maxWidth) {
        style.size *= maxWidth / width;
        style.tracking *= maxWidth / width;
        style.outline *= maxWidth / width;
    }
    return style;
}

}  // namespace

RgbImage paintBeerLabel(PackImage const& declared) {
    paint::Canvas canvas(declared.width, declared.height);
    paint::paintRegion(canvas, layout::beerCap, crownCap);
    paint::paintRegion(canvas, layout::beerNeck, brownGlass);
    paint::paintRegion(canvas, layout::beerBody, brownGlass);
    // The label: cream paper between two coral bands, each edged with a navy line.
    paint::paintRegion(canvas, layout::beerLabel, [](paint::Pixel const& p) {
        const float y = p.local.y;
        const float band = std::min(y, 1.0f - y);
        if (band < 0.012f) {
            return navy;
        }
        if (band < 0.13f) {
            return band > 0.11f ? cream : paint::accent;
        }
        if (band < 0.142f) {
            return navy;
        }
        return cream * (0.97f + 0.04f * paint::hash(p.x / 3, p.y / 3, 70));
    });
    // The brand twice around the bottle, so it faces the camera from either side.
    const paint::PixelRect label = paint::pixelRect(layout::beerLabel, declared.width, declared.height);
    const float labelHeight = float(label.y1 - label.y0);
    paint::Lettering lettering;
    const float brandWidth = 0.36f * float(declared.width);
    const paint::TextStyle brand =
        fitted(lettering, "FENLIGHT", {labelHeight * 0.5f, navy, 0.0f, {}, labelHeight * 0.01f}, brandWidth);
    const paint::TextStyle kind =
        fitted(lettering, "HOUSE LAGER  ·  BREWED AFTER DARK",
               {labelHeight * 0.08f, paint::accent, 0.0f, {}, labelHeight * 0.01f}, brandWidth);
    for (float centre : {0.25f, 0.75f}) {
        const float x = centre * float(declared.width);
        lettering.draw(canvas, "FENLIGHT", {x, float(label.y0) + labelHeight * 0.62f}, brand);
        lettering.draw(canvas, "HOUSE LAGER  ·  BREWED AFTER DARK", {x, float(label.y0) + labelHeight * 0.8f},
                       kind);
    }
    // A small coral moon between the two brands (the seam of the label sits behind the other).
    const float middle = 0.5f * (layout::beerLabel.min.y + layout::beerLabel.max.y);
    for (float centre : {0.5f}) {
        paint::paintRegion(canvas, UvRect{{centre - 0.04f, middle - 0.08f}, {centre + 0.04f, middle + 0.08f}},
                           [&](paint::Pixel const& p) {
                               const glm::vec2 d = (p.local - 0.5f) * glm::vec2(1.0f, 2.0f);
                               const bool moon =
                                   glm::length(d) < 0.4f && glm::length(d - glm::vec2(0.16f, -0.08f)) > 0.34f;
                               return moon ? paint::accent : canvas.at(p.x, p.y);
                           });
    }
    return paint::toRgbImage(canvas);
}

RgbImage paintTvPicture(PackImage const& declared) {
    // Everything outside the screen stays exactly black: the set's other faces map there and emit nothing.
    paint::Canvas canvas(declared.width, declared.height);
    const paint::PixelRect screen = paint::pixelRect(layout::tvScreen, declared.width, declared.height);
    const float screenWidth = float(screen.x1 - screen.x0);
    const float screenHeight = float(screen.y1 - screen.y0);
    const Colour bars[] = {paint::bytes(236, 236, 236), paint::bytes(236, 214, 64),
                           paint::bytes(70, 206, 222),  paint::bytes(80, 200, 96),
                           paint::bytes(214, 84, 190),  paint::accent,
                           paint::bytes(60, 92, 220)};
    paint::paintRegion(canvas, layout::tvScreen, [&](paint::Pixel const& p) {
        const glm::vec2 q = p.local;
        // A dark night-blue field with a light grid, the test card's frame of reference.
        Colour colour = paint::bytes(30, 40, 86);
        const float gridX = std::abs(std::remainder(q.x * 14.0f, 1.0f)) * screenWidth / 14.0f;
        const float gridY = std::abs(std::remainder(q.y * 14.0f, 1.0f)) * screenHeight / 14.0f;
        if (std::min(gridX, gridY) < 3.0f) {
            colour = paint::bytes(150, 160, 196);
        }
        if (q.y > 0.14f && q.y < 0.36f && q.x > 0.07f && q.x < 0.93f) {
            colour = bars[std::min(6, int((q.x - 0.07f) / 0.86f * 7.0f))];
        }
        if (q.y > 0.72f && q.y < 0.84f && q.x > 0.07f && q.x < 0.93f) {
            // Grey steps, the darkest still above black so the flicker moves every part of the picture.
            const int step = std::min(7, int((q.x - 0.07f) / 0.86f * 8.0f));
            colour = Colour(0.08f + 0.12f * float(step));
        }
        // The centre disc, a little over half the screen's height: coral above, white below, the name across
        // it.
        const float radius =
            glm::length((q - glm::vec2(0.5f, 0.53f)) * glm::vec2(1.0f, screenHeight / screenWidth));
        if (radius < 0.16f) {
            colour = q.y < 0.53f ? paint::accent : white;
            if (radius > 0.15f) {
                colour = white;
            }
        }
        return colour;
    });
    paint::Lettering lettering;
    const paint::TextStyle name{screenHeight * 0.2f, white, screenHeight * 0.012f, navy,
                                screenHeight * 0.006f};
    const float centreX = float(screen.x0) + screenWidth * 0.5f;
    lettering.draw(canvas, "QUILLFEN", {centreX, float(screen.y0) + screenHeight * 0.6f}, name);
    const paint::TextStyle caption{screenHeight * 0.07f, white, 0.0f, {}, screenHeight * 0.004f};
    lettering.draw(canvas, "TONIGHT  ·  LIVE FROM THE SOFA",
                   {centreX, float(screen.y0) + screenHeight * 0.94f}, caption);
    lettering.draw(canvas, "CHANNEL 128", {centreX, float(screen.y0) + screenHeight * 0.105f}, caption);
    return paint::toRgbImage(canvas);
}

RgbImage paintBoxLid(PackImage const& declared) {
    paint::Canvas canvas(declared.width, declared.height);
    const Colour board = paint::bytes(246, 236, 218);
    const auto cardboard = [&](paint::Pixel const& p) {
        return board * (0.96f + 0.05f * paint::softNoise(p.uv.x * 64.0f, p.uv.y * 64.0f, 64, 64, 80));
    };
    paint::paintRegion(canvas, layout::boxLidTop, [&](paint::Pixel const& p) {
        const glm::vec2 q = p.local;
        // A coral border inset from the edge, then the round badge in the middle.
        const float edge = std::min({q.x, 1.0f - q.x, q.y, 1.0f - q.y});
        if (edge > 0.04f && edge < 0.06f) {
            return paint::accent;
        }
        const float aspect = 0.8f;  // the top region is 0.8 as tall as it is wide
        const float radius = glm::length((q - glm::vec2(0.5f, 0.46f)) * glm::vec2(1.0f, aspect));
        if (radius < 0.24f) {
            return radius > 0.227f ? navy : paint::accent;
        }
        // Little beat marks around the badge, like a speaker's rim.
        const float angle = std::atan2((q.y - 0.46f) * aspect, q.x - 0.5f);
        if (radius > 0.26f && radius < 0.285f && std::cos(angle * 32.0f) > 0.3f) {
            return navy;
        }
        return cardboard(p);
    });
    paint::paintRegion(canvas, layout::boxLidSide, [&](paint::Pixel const& p) {
        const float band = std::abs(p.local.y - 0.5f);
        if (band < 0.16f) {
            return paint::accent;
        }
        if (band < 0.2f) {
            return navy;
        }
        return cardboard(p);
    });
    const paint::PixelRect top = paint::pixelRect(layout::boxLidTop, declared.width, declared.height);
    const float topHeight = float(top.y1 - top.y0);
    const float centreX = float(declared.width) * 0.5f;
    paint::Lettering lettering;
    const paint::TextStyle brand{topHeight * 0.26f, white, topHeight * 0.012f, navy, topHeight * 0.004f};
    lettering.draw(canvas, "BIG DROP", {centreX, float(top.y0) + topHeight * 0.545f}, brand);
    const paint::TextStyle kind{topHeight * 0.075f, navy, 0.0f, {}, topHeight * 0.01f};
    lettering.draw(canvas, "BURGERS", {centreX, float(top.y0) + topHeight * 0.65f}, kind);
    lettering.draw(canvas, "HOT  ·  FRESH  ·  128 BPM", {centreX, float(top.y0) + topHeight * 0.91f}, kind);
    return paint::toRgbImage(canvas);
}
