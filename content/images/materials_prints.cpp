// The printed pictures among the materials: the beer bottle's cap, glass and label (our own lager,
// Fenlight), the television's test card and its back, and the burger box lid (our own burger bar, Big Drop).
// Lettering is set in the show's display face; the coral accent ties them to the rest of the show.
#include <algorithm>
#include <cmath>
#include <vector>

#include "bottle_texture_regions.h"
#include "burger_texture_regions.h"
#include "materials_kit.h"
#include "materials_lettering.h"
#include "room_texture_regions.h"
#include "show_images.h"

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

// The canvas inside `r` blurred by a box `2 radius + 1` wide, twice (close to a Gaussian), the rectangle's
// edges repeated outwards: it softens lettering that the glyph rasteriser leaves a texel sharp.
void soften(paint::Canvas& canvas, paint::PixelRect r, int radius) {
    const int width = r.x1 - r.x0;
    const int height = r.y1 - r.y0;
    std::vector<Colour> line;
    const float weight = 1.0f / float(2 * radius + 1);
    for (int pass = 0; pass < 4; ++pass) {
        const bool across = pass % 2 == 0;
        const int lines = across ? height : width;
        const int length = across ? width : height;
        for (int l = 0; l < lines; ++l) {
            const auto texel = [&](int i) -> Colour& {
                i = std::clamp(i, 0, length - 1);
                return across ? canvas.at(r.x0 + i, r.y0 + l) : canvas.at(r.x0 + l, r.y0 + i);
            };
            line.assign(std::size_t(length), Colour(0.0f));
            for (int i = 0; i < length; ++i) {
                for (int k = -radius; k <= radius; ++k) {
                    line[std::size_t(i)] += texel(i + k) * weight;
                }
            }
            for (int i = 0; i < length; ++i) {
                texel(i) = line[std::size_t(i)];
            }
        }
    }
}

// The set's back, as it glows faintly: cool dark plastic, brighter towards the plate's border where the
// screen's light comes back off the wall, and everything drawn at least five texels wide, the size one pixel
// covers when the set is seen from the far end of the room.
const Colour casingPlastic = paint::bytes(38, 40, 48);

Colour televisionBack(paint::Pixel const& p, float plateAspect) {
    const glm::vec2 q = p.local;
    // Distances in units of the plate's height, so shapes stay round on the 26:15 plate.
    const glm::vec2 at{q.x * plateAspect, q.y};
    const float border = std::min({at.x, plateAspect - at.x, q.y, 1.0f - q.y});
    Colour colour = casingPlastic * (1.08f - 0.12f * q.y);
    colour += paint::bytes(44, 42, 38) * (1.0f - paint::smoothStep(0.0f, 0.06f, border));
    // Panel lines: a groove across under the vents and two down from it, each a dark line with a lit edge
    // below or beside it.
    const auto groove = [](float distance) {
        return std::clamp(1.0f - std::abs(distance) / 0.008f, 0.0f, 1.0f);
    };
    const float across = groove(q.y - 0.5f);
    const float down =
        q.y > 0.5f ? std::max(groove(at.x - 0.22f * plateAspect), groove(at.x - 0.78f * plateAspect)) : 0.0f;
    const float lit = q.y > 0.5f ? std::max(groove(at.x - 0.22f * plateAspect - 0.016f),
                                            groove(at.x - 0.78f * plateAspect - 0.016f))
                                 : 0.0f;
    colour = glm::mix(colour, paint::bytes(16, 17, 21), std::max(across, down));
    colour = glm::mix(colour, paint::bytes(74, 76, 86), std::max(groove(q.y - 0.516f), lit) * 0.8f);
    // The two vent windows behind the fins: dark, with the electronics' warm glow through the slots.
    const float middle = plateAspect * 0.5f;
    for (float side : {-1.0f, 1.0f}) {
        const float from = middle + side * 0.08f * plateAspect;
        const float to = middle + side * 0.4f * plateAspect;
        const glm::vec2 centre{(from + to) * 0.5f, 0.27f};
        const glm::vec2 half{std::abs(to - from) * 0.5f, 0.15f};
        const float window = paint::roundedBoxDistance(at, centre, half, 0.03f);
        if (window < 0.01f) {
            const float slot = 0.5f + 0.5f * std::cos((q.y - 0.12f) / 0.06f * 2.0f * pi);
            const Colour inside = glm::mix(paint::bytes(14, 14, 18), paint::bytes(62, 38, 26), 0.55f * slot);
            colour = glm::mix(colour, inside, paint::inside(window, 0.01f));
        }
    }
    // Four screws near the corners.
    for (float x : {0.05f, plateAspect - 0.05f}) {
        for (float y : {0.06f, 0.94f}) {
            const float d = glm::length(at - glm::vec2(x, y));
            colour = glm::mix(colour, paint::bytes(96, 98, 108), paint::inside(d - 0.018f, 0.008f));
        }
    }
    // The rating plate, lower right: a lighter rectangle with three lines of print.
    const glm::vec2 plateCentre{plateAspect * 0.83f, 0.78f};
    const float rating = paint::roundedBoxDistance(at, plateCentre, {0.13f, 0.08f}, 0.015f);
    if (rating < 0.01f) {
        Colour label = paint::bytes(88, 90, 98);
        const float line = std::abs(std::remainder((q.y - plateCentre.y) / 0.04f, 1.0f));
        const bool printed =
            std::abs(q.y - plateCentre.y) < 0.06f && std::abs(at.x - plateCentre.x) < 0.1f && line > 0.3f;
        label = printed ? paint::bytes(40, 42, 50) : label;
        colour = glm::mix(colour, label, paint::inside(rating, 0.01f));
    }
    return colour;
}

}  // namespace

RgbImage paintBeerLabel(PackImage const& declared) {
    paint::Canvas canvas(declared.width, declared.height);
    paint::paintRegion(canvas, regions::beerCap, crownCap);
    paint::paintRegion(canvas, regions::beerNeck, brownGlass);
    paint::paintRegion(canvas, regions::beerBody, brownGlass);
    // The label: cream paper between two coral bands, each edged with a navy line.
    paint::paintRegion(canvas, regions::beerLabel, [](paint::Pixel const& p) {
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
    const paint::PixelRect label = paint::pixelRect(regions::beerLabel, declared.width, declared.height);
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
    const float middle = 0.5f * (regions::beerLabel.min.y + regions::beerLabel.max.y);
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
    // Everything outside the screen and the casing's regions stays exactly black: the panel's front maps
    // there and emits nothing.
    paint::Canvas canvas(declared.width, declared.height);
    const paint::PixelRect screen = paint::pixelRect(regions::tvScreen, declared.width, declared.height);
    const float screenWidth = float(screen.x1 - screen.x0);
    const float screenHeight = float(screen.y1 - screen.y0);
    const Colour bars[] = {paint::bytes(236, 236, 236), paint::bytes(236, 214, 64),
                           paint::bytes(70, 206, 222),  paint::bytes(80, 200, 96),
                           paint::bytes(214, 84, 190),  paint::accent,
                           paint::bytes(60, 92, 220)};
    // Every edge of the card is a soft ramp a few texels wide (`soft`, in screen pixels of the picture): the
    // card is seen a third of the frame wide, about two texels to a pixel, and a hard one would flicker.
    const float soft = 4.0f;
    paint::paintRegion(canvas, regions::tvScreen, [&](paint::Pixel const& p) {
        const glm::vec2 q = p.local;
        const glm::vec2 at{q.x * screenWidth, q.y * screenHeight};  // in texels
        const auto box = [&](glm::vec2 from, glm::vec2 to) {
            const glm::vec2 a = from * glm::vec2(screenWidth, screenHeight);
            const glm::vec2 b = to * glm::vec2(screenWidth, screenHeight);
            return paint::inside(paint::roundedBoxDistance(at, (a + b) * 0.5f, (b - a) * 0.5f, 0.0f), soft);
        };
        // A dark night-blue field with a light grid, the test card's frame of reference.
        Colour colour = paint::bytes(30, 40, 86);
        const float gridX = std::abs(std::remainder(q.x * 14.0f, 1.0f)) * screenWidth / 14.0f;
        const float gridY = std::abs(std::remainder(q.y * 14.0f, 1.0f)) * screenHeight / 14.0f;
        colour =
            glm::mix(colour, paint::bytes(150, 160, 196), paint::inside(std::min(gridX, gridY) - 3.5f, soft));
        const float barsCover = box({0.07f, 0.14f}, {0.93f, 0.36f});
        if (barsCover > 0.0f) {
            // Each bar blends into the next over the soft width.
            const float along = (q.x - 0.07f) / 0.86f * 7.0f;
            const int bar = std::clamp(int(along), 0, 6);
            const float within = (along - float(bar)) * 0.86f / 7.0f * screenWidth;
            const float toNext =
                paint::smoothStep(-soft * 0.5f, soft * 0.5f, within - 0.86f / 7.0f * screenWidth);
            const Colour barColour = glm::mix(bars[bar], bars[std::min(6, bar + 1)], toNext);
            colour = glm::mix(colour, barColour, barsCover);
        }
        const float stepsCover = box({0.07f, 0.72f}, {0.93f, 0.84f});
        if (stepsCover > 0.0f) {
            // Grey steps, the darkest still above black so the flicker moves every part of the picture.
            const float along = std::clamp((q.x - 0.07f) / 0.86f * 8.0f, 0.0f, 7.999f);
            const int step = int(along);
            const float within = (along - float(step)) * 0.86f / 8.0f * screenWidth;
            const float toNext =
                paint::smoothStep(-soft * 0.5f, soft * 0.5f, within - 0.86f / 8.0f * screenWidth);
            const float level = 0.08f + 0.12f * (float(step) + (step < 7 ? toNext : 0.0f));
            colour = glm::mix(colour, Colour(level), stepsCover);
        }
        // The centre disc, a little over half the screen's height: coral above, white below, the name across
        // it, inside a white ring.
        const float radius = glm::length(at - glm::vec2(0.5f, 0.53f) * glm::vec2(screenWidth, screenHeight));
        const float discRadius = 0.16f * screenWidth;
        const float halves = paint::smoothStep(-soft * 0.5f, soft * 0.5f, at.y - 0.53f * screenHeight);
        const Colour disc = glm::mix(paint::accent, white, halves);
        const float ring = paint::inside(std::abs(radius - discRadius * 0.97f) - discRadius * 0.03f, soft);
        colour = glm::mix(colour, disc, paint::inside(radius - discRadius, soft));
        colour = glm::mix(colour, white, ring);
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
    soften(canvas, screen, 1);

    // The casing: its plain plastic across the whole width (where the tear's shifted samples land), then the
    // back plate in the middle of a band of the same plastic, and the maker's mark on it: a coral crescent
    // and the set's name, Fenview.
    paint::paintRegion(canvas, UvRect{{0.0f, regions::tvCasing.min.y}, {1.0f, regions::tvCasing.max.y}},
                       [](paint::Pixel const&) { return casingPlastic; });
    paint::paintRegion(canvas, UvRect{{0.0f, regions::tvBack.min.y}, {1.0f, regions::tvBack.max.y}},
                       [](paint::Pixel const&) { return casingPlastic; });
    const paint::PixelRect back = paint::pixelRect(regions::tvBack, declared.width, declared.height);
    const float backWidth = float(back.x1 - back.x0);
    const float backHeight = float(back.y1 - back.y0);
    paint::paintRegion(canvas, regions::tvBack,
                       [&](paint::Pixel const& p) { return televisionBack(p, backWidth / backHeight); });
    const glm::vec2 mark{float(back.x0) + backWidth * 0.5f, float(back.y0) + backHeight * 0.7f};
    const float moonRadius = backHeight * 0.055f;
    for (int y = int(mark.y - moonRadius) - 2; y <= int(mark.y + moonRadius) + 2; ++y) {
        for (int x = int(mark.x - moonRadius) - 2; x <= int(mark.x + moonRadius) + 2; ++x) {
            const glm::vec2 at{float(x) + 0.5f, float(y) + 0.5f};
            const float disc = glm::length(at - mark) - moonRadius;
            const float bite =
                moonRadius * 0.82f - glm::length(at - mark - moonRadius * glm::vec2(0.45f, -0.3f));
            const float coverage = paint::inside(std::max(disc, bite), 2.5f);
            canvas.at(x, y) = glm::mix(canvas.at(x, y), paint::accent * 0.7f, coverage);
        }
    }
    const paint::TextStyle maker{
        backHeight * 0.12f, paint::bytes(150, 152, 164), 0.0f, {}, backHeight * 0.01f};
    lettering.draw(canvas, "FENVIEW", {mark.x, mark.y + moonRadius + backHeight * 0.11f}, maker);
    return paint::toRgbImage(canvas);
}

RgbImage paintBoxLid(PackImage const& declared) {
    paint::Canvas canvas(declared.width, declared.height);
    const Colour board = paint::bytes(246, 236, 218);
    const auto cardboard = [&](paint::Pixel const& p) {
        return board * (0.96f + 0.05f * paint::softNoise(p.uv.x * 64.0f, p.uv.y * 64.0f, 64, 64, 80));
    };
    paint::paintRegion(canvas, regions::boxLidTop, [&](paint::Pixel const& p) {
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
    paint::paintRegion(canvas, regions::boxLidSide, [&](paint::Pixel const& p) {
        const float band = std::abs(p.local.y - 0.5f);
        if (band < 0.16f) {
            return paint::accent;
        }
        if (band < 0.2f) {
            return navy;
        }
        return cardboard(p);
    });
    const paint::PixelRect top = paint::pixelRect(regions::boxLidTop, declared.width, declared.height);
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
