// The people folder's pictures: the woven sofa fabric, a colour map and a normal map painted from the same
// pattern functions, so the weave and the seams sit in the same places in both, and the banner over the
// people, set by the text setter (text_pictures.h). The banner shows full screen, its rows stretched about
// the image's middle row, which shows a third of the way down from the middle of the screen; its words stand
// at the screen's right edge. The shader shows the image's colours with a teal shadow down and right.
#include <algorithm>
#include <cmath>

#include "materials_kit.h"
#include "people_makers.h"
#include "people_texture_regions.h"
#include "text_pictures.h"
#include "text_setter.h"

using paint::Colour;
// The text kit's names one at a time: its Colour is not the paint kit's.
using texts::blankImage;
using texts::white;

namespace {

constexpr float pi = 3.14159265f;

// --- Sofa fabric ------------------------------------------------------------------------------------------

// A plain weave: warp threads run along v, weft threads along u, each over one and under the next. The image
// holds a whole number of threads, so it tiles. The threads are thick (a chunky upholstery weave) and soft
// edged: from across the room a thread is still a few pixels wide, so the weave reads without sparkling.
constexpr int threadPixels = 64;

// The outer 2 % of every side is the stitched edge.
constexpr float seamBand = 0.02f;

struct FabricPoint {
    float height;     // 0 (between threads) to 1 (a thread's crest)
    float tone;       // the visible thread's own shade, 0 to 1
    float warpShare;  // how much of what shows is warp (1) rather than weft (0), soft where they cross
    float seam;       // 0 in the field, 1 on the stitched edge's roll
    float stitch;     // 1 on a stitch, soft at its ends and sides
};

float threadProfile(float across) {
    // A thread's rounded cross-section, 0 at its sides and 1 on its crest, flat where two threads meet so the
    // surface has no crease there.
    const float s = std::sin(pi * across);
    return s * s;
}

FabricPoint fabricAt(paint::Pixel const& p, int width, int height) {
    FabricPoint point{};
    const int column = p.x / threadPixels;
    const int row = p.y / threadPixels;
    const float fx = (float(p.x % threadPixels) + 0.5f) / float(threadPixels);
    const float fy = (float(p.y % threadPixels) + 0.5f) / float(threadPixels);
    const bool warpOver = (column + row) % 2 == 0;
    // The thread on top arches over the cell and the one below shows only at the cell's ends; both come down
    // to the same height at the cell's borders, so each thread dives under its neighbour smoothly.
    const float warp = threadProfile(fx) * (0.35f + (warpOver ? 0.65f * threadProfile(fy) : 0.0f));
    const float weft = threadProfile(fy) * (0.35f + (warpOver ? 0.0f : 0.65f * threadProfile(fx)));
    // A soft maximum of the two, so where one thread dives under the other the surface bends instead of
    // creasing in a line a pixel wide.
    constexpr float softness = 0.25f;
    point.height = 0.5f * (warp + weft + std::sqrt((warp - weft) * (warp - weft) + softness * softness)) -
                   0.5f * softness;
    point.warpShare = paint::smoothStep(-softness, softness, warp - weft);
    // A slow shade per thread; fibres finer than a thread would only sparkle.
    point.tone = glm::mix(paint::hash(0, row, 14), paint::hash(column, 0, 13), point.warpShare);

    const float edgeX = float(std::min(p.x, width - 1 - p.x)) / float(width);
    const float edgeY = float(std::min(p.y, height - 1 - p.y)) / float(height);
    const float edge = std::min(edgeX, edgeY);
    if (edge < seamBand) {
        // The edge rolls over towards the border, with a crease where it meets the field.
        const float across = edge / seamBand;
        point.seam = 1.0f;
        const float damped = 1.0f - 0.45f * (1.0f - paint::smoothStep(0.7f, 1.0f, across));
        point.height = damped * point.height + 1.4f * std::sin(pi * 0.5f * across) * (1.0f - across * across);
        // A line of stitches running along the border at two thirds of the band, long enough to stay apart
        // at a distance, with rounded ends.
        const float along = std::fmod(edgeX < edgeY ? float(p.y) : float(p.x), 64.0f);
        const float onLine = 1.0f - paint::smoothStep(0.08f, 0.2f, std::abs(across - 0.62f));
        const float onStitch =
            paint::smoothStep(2.0f, 10.0f, along) * (1.0f - paint::smoothStep(34.0f, 42.0f, along));
        point.stitch = onLine * onStitch;
        // The thread pulls the fabric down between stitches.
        point.height += onLine * (0.5f * onStitch - 0.3f * (1.0f - onStitch));
    }
    return point;
}

// A brick-rust weave: warm like the wood, and clear of the yellow backdrops the sofa is seen against.
const Colour fabricWarp = paint::bytes(190, 92, 64);
const Colour fabricWeft = paint::bytes(164, 76, 56);
const Colour fabricStitch = paint::bytes(246, 226, 190);

}  // namespace

RgbImage paintSofaColour(PackImage const& declared) {
    paint::Canvas canvas(declared.width, declared.height);
    paint::paintRegion(canvas, regions::sofaPanel, [&](paint::Pixel const& p) {
        const FabricPoint f = fabricAt(p, declared.width, declared.height);
        const Colour thread = glm::mix(fabricWeft, fabricWarp, f.warpShare);
        // Shade into the gaps between threads and a slight sheen on the crests.
        const float shade = 0.86f + 0.14f * std::min(f.height, 1.0f) + 0.08f * (f.tone - 0.5f);
        const float sheen = 0.06f * std::pow(std::min(f.height, 1.0f), 4.0f);
        const float seamShade = f.seam > 0.0f ? 0.92f : 1.0f;
        const Colour cloth = thread * shade * seamShade + Colour(sheen);
        // The stitching thread is close to the cloth's tone: from afar a bright one would flicker.
        return glm::mix(cloth, fabricStitch * (0.9f + 0.1f * f.tone), 0.7f * f.stitch);
    });
    return paint::toRgbImage(canvas);
}

RgbImage paintSofaNormals(PackImage const& declared) {
    paint::HeightField field(declared.width, declared.height);
    paint::paintRegion(field, regions::sofaPanel, [&](paint::Pixel const& p) {
        const FabricPoint f = fabricAt(p, declared.width, declared.height);
        return f.height * 4.0f;
    });
    return paint::normalMapOf(field, 0.45f);
}

RgbImage paintPeopleBanner(PackImage const& declared) {
    // The wave stretches the rows about clip height -0.3, and rows near it hardly move: the words keep to
    // rows 0.455 to 0.635 of the image, which stay within clip heights -0.02 to -0.74 at every phase. A
    // banner across the middle crossed the friends' legs and the sofa in every shot, so the words stand in
    // two lines at the right edge, over the wall beside the sofa in the wide shots and in the medium shot
    // from above on the right; only the medium shot from the left brings the sofa's arm under them.
    const TextSetter setter;
    const TextStyle style = texts::typeStyle(texts::TypeSize::Headline, float(declared.height));
    Coverage words(declared.width, declared.height);
    Coverage stressed(declared.width, declared.height);
    // A ring for each ink: each ramp runs from the outline to its own letters only.
    Coverage ring(declared.width, declared.height);
    Coverage stressedRing(declared.width, declared.height);
    const float firstBaseline = 0.53f * float(declared.height);
    const float secondBaseline = 0.635f * float(declared.height);
    const float right = 0.98f * float(declared.width);
    const std::string_view first = "BEST SEATS";
    const std::string_view second = "IN THE HOUSE";
    setter.draw(first, style, right - setter.measure(first, style), firstBaseline, words, &ring);
    setter.draw(second, style, right - setter.measure(second, style), secondBaseline, stressed,
                &stressedRing);
    RgbImage image = blankImage(declared);
    // Two texels a pixel across, up to two up where the wave squeezes the rows; the stressed words coral.
    texts::inkTypeLetters(image, words, ring, white, 4);
    texts::inkTypeLetters(image, stressed, stressedRing, texts::coral, 4);
    return image;
}
