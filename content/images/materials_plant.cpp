// The big plant's leaf card: long leaves fanning up from the bottom middle on exact black, which the
// transparent material cuts away. Leaves have hard edges and stay well above black everywhere, so no leaf
// texel is cut and no edge fades into a grey fringe of near-black.
#include <cmath>

#include "materials_kit.h"
#include "show_images.h"

using paint::Colour;

namespace {

struct Leaf {
    float angle;   // from straight up, radians, positive to the right
    float start;   // where the blade begins along the stem, as a fraction of the card's height
    float length;  // the blade's length, same unit
    float width;   // its widest half-width, same unit
    float bend;    // how far the tip droops sideways, same unit
};

// Back leaves first: the ones drawn later cover them.
constexpr Leaf leaves[] = {
    {-1.05f, 0.10f, 0.42f, 0.055f, -0.10f}, {1.10f, 0.12f, 0.40f, 0.050f, 0.10f},
    {-0.70f, 0.12f, 0.55f, 0.060f, -0.09f}, {0.75f, 0.10f, 0.56f, 0.062f, 0.08f},
    {-0.35f, 0.15f, 0.66f, 0.064f, -0.07f}, {0.40f, 0.14f, 0.64f, 0.060f, 0.07f},
    {-0.12f, 0.20f, 0.70f, 0.066f, -0.04f}, {0.15f, 0.18f, 0.68f, 0.062f, 0.05f},
    {-0.85f, 0.05f, 0.32f, 0.048f, -0.06f}, {0.90f, 0.06f, 0.30f, 0.046f, 0.06f},
};

const Colour leafDark = paint::bytes(46, 104, 40);
const Colour leafLight = paint::bytes(110, 170, 70);
const Colour midrib = paint::bytes(170, 206, 116);
const Colour stem = paint::bytes(96, 112, 52);

// Paints one leaf (stem and blade) over what is there; leaves only ever write leaf colours.
void drawLeaf(paint::Canvas& canvas, Leaf const& leaf, int index) {
    const float size = float(canvas.height);
    const glm::vec2 base{0.5f * float(canvas.width), float(canvas.height)};
    const glm::vec2 up{std::sin(leaf.angle), -std::cos(leaf.angle)};
    const glm::vec2 side{-up.y, up.x};
    const float reach = (leaf.start + leaf.length) * size;
    // The bounding box of the leaf, with room for its bend and width.
    const float margin = (std::abs(leaf.bend) + leaf.width) * size + 4.0f;
    const glm::vec2 tip = base + up * reach;
    const int x0 = std::max(0, int(std::min(base.x, tip.x) - margin));
    const int x1 = std::min(canvas.width, int(std::max(base.x, tip.x) + margin) + 1);
    const int y0 = std::max(0, int(std::min(base.y, tip.y) - margin));
    const int y1 = std::min(canvas.height, int(std::max(base.y, tip.y) + margin) + 1);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const glm::vec2 d = glm::vec2(float(x) + 0.5f, float(y) + 0.5f) - base;
            const float along = glm::dot(d, up) / size;
            if (along < 0.0f || along > leaf.start + leaf.length) {
                continue;
            }
            const float t = (along - leaf.start) / leaf.length;  // 0 at the blade's base, 1 at its tip
            const float droop = leaf.bend * std::max(t, 0.0f) * std::max(t, 0.0f);
            const float across = glm::dot(d, side) / size - droop;
            if (t < 0.0f) {
                if (std::abs(across) * size < 5.0f + 3.0f * (1.0f - along / leaf.start)) {
                    canvas.at(x, y) = stem;
                }
                continue;
            }
            const float halfWidth =
                leaf.width * std::pow(std::sin(3.14159265f * std::min(t, 1.0f)), 0.7f) * (1.0f - 0.35f * t);
            if (std::abs(across) > halfWidth) {
                continue;
            }
            const float s = across / std::max(halfWidth, 1e-4f);  // -1 to 1 across the blade
            // Lighter towards the tip and the midrib and darker towards the edge, so where one leaf crosses
            // another the two meet in like tones; side veins slant up from the midrib as soft grooves. Every
            // mark is several texels wide: from across the room a texel of the card is a quarter of a pixel.
            Colour colour = glm::mix(leafDark, leafLight, 0.2f + 0.5f * t + 0.3f * (1.0f - s * s));
            const float vein = std::fmod(t * 18.0f - std::abs(s) * 0.9f + float(index) * 0.37f + 8.0f, 1.0f);
            const float groove = 0.5f + 0.5f * std::cos(2.0f * 3.14159265f * vein);
            colour *= 1.0f - 0.06f * groove * groove;
            const float rib = paint::inside(std::abs(across) * size - 8.0f, 10.0f);
            canvas.at(x, y) = glm::mix(colour, midrib, 0.7f * rib);
        }
    }
}

}  // namespace

RgbImage paintPlantLeaves(PackImage const& declared) {
    paint::Canvas canvas(declared.width, declared.height);
    for (std::size_t i = 0; i < std::size(leaves); ++i) {
        drawLeaf(canvas, leaves[i], int(i));
    }
    return paint::toRgbImage(canvas);
}
