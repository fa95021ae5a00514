// The burger folder's pictures: the burger box lid (our own burger bar, Big Drop), lettered in the show's
// display face with the coral accent that ties it to the rest of the show, and the words over the burger,
// set by the text setter (text_pictures.h). The words are a mask (every non-black texel becomes the
// shader's one light colour, black above a letter becomes its dark edge), full screen and upright, with a
// wave that moves rows up to 5 %: margins keep wrapped edges empty.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "burger_makers.h"
#include "burger_texture_regions.h"
#include "materials_kit.h"
#include "materials_lettering.h"
#include "text_pictures.h"
#include "text_setter.h"

using paint::Colour;
using paint::navy;
using paint::white;
// The text kit's names one at a time: its Colour and its white are not the paint kit's.
using texts::blankImage;
using texts::capsOf;
using texts::drawCentred;
using texts::inkLetters;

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
    // Unprinted kraft inside, darker than the printed board, so the open lid frames the burger quietly.
    const Colour kraft = paint::bytes(150, 108, 74);
    paint::paintRegion(canvas, regions::boxLidInside, [&](paint::Pixel const& p) {
        return kraft * (0.94f + 0.08f * paint::softNoise(p.uv.x * 48.0f, p.uv.y * 48.0f, 48, 48, 81));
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

RgbImage paintBurgerText(PackImage const& declared) {
    // The shader draws every ink texel in one warm white and the near-black edge on the empty texels just
    // below a letter, so the letters are solid: fine stripes inside them shimmered as the band waved. They
    // stand in the left third of the picture, beside the burger, which the drop's shots keep right of the
    // middle, and inside the letterbox even at the top and bottom of the wave.
    const TextSetter setter;
    const float width = float(declared.width);
    const float height = float(declared.height);
    const TextStyle style = capsOf(declared, 0.11f);
    RgbImage image = blankImage(declared);
    const float baselines[] = {height * 0.36f, height * 0.53f, height * 0.70f};
    const std::string_view lines[] = {"THE BURGER", "HAS LEFT", "THE BOX"};
    for (int line = 0; line < 3; ++line) {
        Coverage fill(declared.width, declared.height);
        drawCentred(setter, lines[line], style, width * 0.22f, baselines[line], fill);
        inkLetters(image, fill, texts::white);
    }
    return image;
}
