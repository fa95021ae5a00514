// The bottle folder's pictures: the beer bottle's cap, glass and label (our own lager, Fenlight), lettered
// in the show's display face with the coral accent that ties it to the rest of the show, and the scroller
// that runs past the bottles, set by the text setter (text_pictures.h). The scroller's square image is
// repeated: the whole width spans the screen and scrolls, so the line is one loop exactly as wide as the
// image; the height spans the screen too, so letters are drawn taller by the screen's aspect. The shader
// shows the image's colours and draws a dark red shadow down and right. The words follow the show's type
// system (text_pictures.h).
#include <algorithm>
#include <cmath>
#include <string_view>

#include "bottle_makers.h"
#include "bottle_texture_regions.h"
#include "materials_kit.h"
#include "materials_lettering.h"
#include "text_pictures.h"
#include "text_setter.h"

using paint::Colour;
using paint::navy;
// The text kit's names one at a time: its Colour is not the paint kit's.
using texts::blankImage;
using texts::coral;
using texts::drawCentred;
using texts::inkLetters;
using texts::white;

namespace {

constexpr float pi = 3.14159265f;

const Colour cream = paint::bytes(246, 230, 196);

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

RgbImage paintBottleScroller(PackImage const& declared) {
    // The square image spans the screen both ways: letters set taller by the screen's aspect show in the
    // face's own proportions. The band maps the screen's top rows (y 0.53 to 0.68 of the clip height, under
    // the letterbox's bar) to the image's rows 0.71 to 0.785 whatever the wave, so the line runs above the
    // dance, which the camera keeps below it.
    const float screenAspect = 16.0f / 9.0f;
    const TextSetter setter;
    const TextStyle style = texts::typeStyle(texts::TypeSize::Headline, float(declared.height), screenAspect);
    const float baseline = 0.785f * float(declared.height);
    Coverage words(declared.width, declared.height, true);
    Coverage marks(declared.width, declared.height, true);
    Coverage ring(declared.width, declared.height, true);
    // One loop of two phrases, each centred in half of the width, a coral mark between them: the band wraps
    // every width, so the loop closes on itself.
    const float width = float(declared.width);
    drawCentred(setter, "UNLIMITED REFILLS", style, 0.25f * width, baseline, words, &ring);
    drawCentred(setter, "THE BOTTLES DANCE", style, 0.75f * width, baseline, words, &ring);
    for (float centre : {0.0f, 0.5f * width}) {
        drawCentred(setter, "\xE2\x80\xA2", style, centre, baseline, marks, &ring);
    }
    RgbImage image = blankImage(declared);
    // The picture shows about a texel a pixel across and two a pixel up.
    texts::inkTypeLetters(image, words, ring, white, 3);
    inkLetters(image, marks, coral);
    return image;
}
