// The woven sofa fabric, the walnut of the coffee table and the birch plywood of the television stand: each
// a colour map and a normal map painted from the same pattern functions, so the grain, the weave, the seams
// and the plies sit in the same places in both.
#include <cmath>

#include "materials_kit.h"
#include "people_texture_regions.h"
#include "room_texture_regions.h"
#include "show_images.h"

using paint::Colour;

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

namespace {

// --- Walnut -----------------------------------------------------------------------------------------------

struct GrainPoint {
    float late;    // 0 in the pale early wood, 1 in the dark late wood of a growth ring
    float pore;    // 1 in an open pore streak
    float figure;  // slow variation of the board's colour
};

// Growth rings run along u: the ring number grows with v, bent by slow noise so the lines wander.
GrainPoint walnutAt(paint::Pixel const& p) {
    const float u = p.uv.x;
    const float v = p.uv.y;
    // The rings drift gently across the board; a finer wobble keeps the lines from looking drawn.
    const float wander = 1.1f * paint::softNoise(u * 2.0f, v * 3.0f, 2, 3, 21) +
                         0.08f * paint::valueNoise(u * 12.0f, v * 10.0f, 12, 10, 22);
    const float ring = v * 26.0f + wander * 6.0f;
    const float phase = ring - std::floor(ring);
    GrainPoint g;
    g.late = paint::smoothStep(0.5f, 0.85f, phase) * (1.0f - paint::smoothStep(0.88f, 1.0f, phase));
    // Pores: streaks long along u, and across v still some twelve texels wide, so that from across the room
    // they read as the grain's texture rather than a sparkle.
    const float streak = paint::valueNoise(u * 24.0f, v * 170.0f, 24, 170, 23);
    g.pore = paint::smoothStep(0.7f, 0.95f, streak);
    // Long bands of lighter and darker wood running with the grain.
    g.figure = paint::softNoise(u * 2.0f, v * 40.0f, 2, 40, 24);
    return g;
}

const Colour walnutLight = paint::bytes(168, 114, 76);
const Colour walnutDark = paint::bytes(92, 56, 34);

}  // namespace

RgbImage paintTableColour(PackImage const& declared) {
    paint::Canvas canvas(declared.width, declared.height);
    paint::paintRegion(canvas, regions::tableWood, [](paint::Pixel const& p) {
        const GrainPoint g = walnutAt(p);
        const Colour wood = glm::mix(walnutLight, walnutDark, 0.55f * g.late + 0.35f * g.figure);
        return wood * (1.0f - 0.2f * g.pore);
    });
    return paint::toRgbImage(canvas);
}

RgbImage paintTableNormals(PackImage const& declared) {
    paint::HeightField field(declared.width, declared.height);
    paint::paintRegion(field, regions::tableWood, [](paint::Pixel const& p) {
        const GrainPoint g = walnutAt(p);
        return -0.6f * g.late - 0.5f * g.pore;
    });
    return paint::normalMapOf(field, 0.8f);
}

namespace {

// --- Birch plywood ----------------------------------------------------------------------------------------

constexpr int plies = 9;

// The face: pale birch with the wide, soft figure of a rotary-cut veneer.
float birchFigure(paint::Pixel const& p) {
    const float ring =
        p.local.y * 9.0f + 1.8f * paint::softNoise(p.local.x * 3.0f, p.local.y * 4.0f, 3, 4, 31);
    const float phase = ring - std::floor(ring);
    return paint::smoothStep(0.7f, 0.95f, phase) * (1.0f - paint::smoothStep(0.95f, 1.0f, phase));
}

// The veneer's texture: soft flecks some twenty texels long along the grain, the finest detail that still
// reads as wood rather than sandpaper where the stand is seen from across the room.
float birchFleck(paint::Pixel const& p) {
    return paint::valueNoise(p.local.x * 96.0f, p.local.y * 256.0f, 96, 256, 35);
}

struct PlyPoint {
    float endGrain;  // 0 on a long-grain ply, 1 on a cross-grain one, blending softly between them
    float glue;      // 1 on the glue line between two layers
    float fleck;     // the veneer's slow variation along the strip
};

// The edge strip: one stripe per ply across v, their boundaries wavering a little along u. Each ply is about
// three pixels tall where the edge is seen smallest, so the layers change tone gently and the glue lines are
// soft bands rather than lines a texel wide.
PlyPoint plyAt(paint::Pixel const& p) {
    const float wobble = 0.12f * (paint::valueNoise(p.local.x * 10.0f, 0.0f, 10, 1, 32) - 0.5f);
    const float layer = p.local.y * float(plies) + wobble;
    const float within = layer - std::floor(layer);
    PlyPoint point;
    point.endGrain = 0.5f - 0.5f * std::cos(pi * (layer - 0.5f));
    const float fromGlue = std::min(within, 1.0f - within);
    point.glue = std::exp(-(fromGlue * fromGlue) / (0.25f * 0.25f));
    point.fleck = paint::valueNoise(p.local.x * 40.0f, layer * 2.0f, 40, 2 * plies, 33);
    return point;
}

const Colour birchPale = paint::bytes(236, 208, 164);
const Colour birchFigureColour = paint::bytes(206, 170, 122);
const Colour birchEndGrain = paint::bytes(204, 172, 128);
const Colour glueLine = paint::bytes(112, 82, 54);

}  // namespace

RgbImage paintPlywoodColour(PackImage const& declared) {
    paint::Canvas canvas(declared.width, declared.height);
    paint::paintRegion(canvas, regions::plywoodFace, [](paint::Pixel const& p) {
        return glm::mix(birchPale, birchFigureColour, 0.55f * birchFigure(p)) *
               (0.97f + 0.05f * birchFleck(p));
    });
    paint::paintRegion(canvas, regions::plywoodEdge, [](paint::Pixel const& p) {
        const PlyPoint ply = plyAt(p);
        const Colour layer =
            glm::mix(birchPale, birchEndGrain, 0.8f * ply.endGrain) * (0.96f + 0.06f * ply.fleck);
        return glm::mix(layer, glueLine, 0.2f * ply.glue);
    });
    return paint::toRgbImage(canvas);
}

RgbImage paintPlywoodNormals(PackImage const& declared) {
    paint::HeightField field(declared.width, declared.height);
    paint::paintRegion(field, regions::plywoodFace,
                       [](paint::Pixel const& p) { return -0.5f * birchFigure(p) + 0.25f * birchFleck(p); });
    paint::paintRegion(field, regions::plywoodEdge, [](paint::Pixel const& p) {
        const PlyPoint ply = plyAt(p);
        return -0.9f * ply.glue + 0.3f * ply.endGrain * ply.fleck;
    });
    return paint::normalMapOf(field, 0.6f);
}
