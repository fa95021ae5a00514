// The woven sofa fabric, the walnut of the coffee table and the birch plywood of the television stand: each
// a colour map and a normal map painted from the same pattern functions, so the grain, the weave, the seams
// and the plies sit in the same places in both.
#include <cmath>

#include "materials_kit.h"
#include "texture_layout.h"

using paint::Colour;

namespace {

constexpr float pi = 3.14159265f;

// --- Sofa fabric ------------------------------------------------------------------------------------------

// A plain weave: warp threads run along v, weft threads along u, each over one and under the next. The image
// holds a whole number of threads, so it tiles.
constexpr int threadPixels = 32;

// The outer 2 % of every side is the stitched edge.
constexpr float seamBand = 0.02f;

struct FabricPoint {
    float height;  // 0 (between threads) to 1 (a thread's crest)
    float tone;    // the visible thread's own shade, 0 to 1
    bool warpOnTop;
    float seam;    // 0 in the field, 1 on the stitched edge's roll
    float stitch;  // 1 on a stitch
};

float threadProfile(float across) {
    // A thread's rounded cross-section, 0 at its sides and 1 on its crest.
    return std::sqrt(std::max(0.0f, std::sin(pi * across)));
}

FabricPoint fabricAt(paint::Pixel const& p, int width, int height) {
    FabricPoint point{};
    const int column = p.x / threadPixels;
    const int row = p.y / threadPixels;
    const float fx = (float(p.x % threadPixels) + 0.5f) / float(threadPixels);
    const float fy = (float(p.y % threadPixels) + 0.5f) / float(threadPixels);
    point.warpOnTop = (column + row) % 2 == 0;
    // The thread on top arches over the cell; the one below shows only at the cell's ends.
    const float warp = threadProfile(fx) * (point.warpOnTop ? 0.75f + 0.25f * std::sin(pi * fy) : 0.35f);
    const float weft = threadProfile(fy) * (point.warpOnTop ? 0.35f : 0.75f + 0.25f * std::sin(pi * fx));
    point.height = std::max(warp, weft);
    point.warpOnTop = warp >= weft;
    // Fibres: a fine streak along each thread, and a slow shade per thread.
    const float streak = point.warpOnTop ? paint::hash(p.x, row * 7 + p.y / 5, 11)
                                         : paint::hash(column * 7 + p.x / 5, p.y, 12);
    const float perThread = point.warpOnTop ? paint::hash(column, 0, 13) : paint::hash(0, row, 14);
    point.tone = 0.55f * perThread + 0.45f * streak;

    const float edgeX = float(std::min(p.x, width - 1 - p.x)) / float(width);
    const float edgeY = float(std::min(p.y, height - 1 - p.y)) / float(height);
    const float edge = std::min(edgeX, edgeY);
    if (edge < seamBand) {
        // The edge rolls over towards the border, with a crease where it meets the field.
        const float across = edge / seamBand;
        point.seam = 1.0f;
        point.height = 0.55f * point.height + 1.4f * std::sin(pi * 0.5f * across) * (1.0f - across * across);
        // A line of stitches running along the border at two thirds of the band.
        const float along = edgeX < edgeY ? float(p.y) : float(p.x);
        const bool onLine = std::abs(across - 0.62f) < 0.07f;
        const bool onStitch = std::fmod(along, 22.0f) < 14.0f;
        if (onLine && onStitch) {
            point.stitch = 1.0f;
            point.height += 0.5f;
        } else if (onLine) {
            point.height -= 0.3f;  // the thread pulls the fabric down between stitches
        }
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
    paint::paintRegion(canvas, layout::sofaPanel, [&](paint::Pixel const& p) {
        const FabricPoint f = fabricAt(p, declared.width, declared.height);
        if (f.stitch > 0.0f) {
            return fabricStitch * (0.85f + 0.15f * f.tone);
        }
        const Colour thread = f.warpOnTop ? fabricWarp : fabricWeft;
        // Shade into the gaps between threads and a slight sheen on the crests.
        const float shade = 0.74f + 0.26f * std::min(f.height, 1.0f) + 0.12f * (f.tone - 0.5f);
        const float sheen = 0.10f * std::pow(std::min(f.height, 1.0f), 6.0f);
        const float seamShade = f.seam > 0.0f ? 0.9f : 1.0f;
        return thread * shade * seamShade + Colour(sheen);
    });
    return paint::toRgbImage(canvas);
}

RgbImage paintSofaNormals(PackImage const& declared) {
    paint::HeightField field(declared.width, declared.height);
    paint::paintRegion(field, layout::sofaPanel, [&](paint::Pixel const& p) {
        const FabricPoint f = fabricAt(p, declared.width, declared.height);
        return f.height * 4.0f + (f.tone - 0.5f) * 0.3f;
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
    // Pores: short streaks, long along u and thin across.
    const float streak = paint::valueNoise(u * 48.0f, v * 700.0f, 48, 700, 23);
    g.pore = paint::smoothStep(0.78f, 0.9f, streak);
    // Long bands of lighter and darker wood running with the grain.
    g.figure = paint::softNoise(u * 2.0f, v * 40.0f, 2, 40, 24);
    return g;
}

const Colour walnutLight = paint::bytes(168, 114, 76);
const Colour walnutDark = paint::bytes(92, 56, 34);

}  // namespace

RgbImage paintTableColour(PackImage const& declared) {
    paint::Canvas canvas(declared.width, declared.height);
    paint::paintRegion(canvas, layout::tableWood, [](paint::Pixel const& p) {
        const GrainPoint g = walnutAt(p);
        const Colour wood = glm::mix(walnutLight, walnutDark, 0.55f * g.late + 0.35f * g.figure);
        return wood * (1.0f - 0.28f * g.pore);
    });
    return paint::toRgbImage(canvas);
}

RgbImage paintTableNormals(PackImage const& declared) {
    paint::HeightField field(declared.width, declared.height);
    paint::paintRegion(field, layout::tableWood, [](paint::Pixel const& p) {
        const GrainPoint g = walnutAt(p);
        return -0.6f * g.late - 1.0f * g.pore;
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

// The veneer's fine texture: tiny flecks, a little longer along the grain.
float birchFleck(paint::Pixel const& p) {
    return paint::hash(p.x / 6, p.y / 2, 35);
}

struct PlyPoint {
    int ply;      // which layer, 0 at the top of the edge strip
    float glue;   // 1 on the glue line between two layers
    float fleck;  // the end grain's speckle on the cross-grain layers
};

// The edge strip: one stripe per ply across v, their boundaries wavering a little along u.
PlyPoint plyAt(paint::Pixel const& p) {
    const float wobble = 0.12f * (paint::valueNoise(p.local.x * 10.0f, 0.0f, 10, 1, 32) - 0.5f);
    const float layer = p.local.y * float(plies) + wobble;
    PlyPoint point;
    point.ply = std::clamp(int(std::floor(layer)), 0, plies - 1);
    const float within = layer - std::floor(layer);
    point.glue = 1.0f - paint::smoothStep(0.0f, 0.09f, std::min(within, 1.0f - within));
    point.fleck = point.ply % 2 == 1 ? paint::hash(p.x / 3, p.y / 3, 33) : paint::hash(p.x / 24, p.y / 2, 34);
    return point;
}

const Colour birchPale = paint::bytes(236, 208, 164);
const Colour birchFigureColour = paint::bytes(206, 170, 122);
const Colour birchEndGrain = paint::bytes(204, 172, 128);
const Colour glueLine = paint::bytes(112, 82, 54);

}  // namespace

RgbImage paintPlywoodColour(PackImage const& declared) {
    paint::Canvas canvas(declared.width, declared.height);
    paint::paintRegion(canvas, layout::plywoodFace, [](paint::Pixel const& p) {
        return glm::mix(birchPale, birchFigureColour, 0.55f * birchFigure(p)) *
               (0.97f + 0.05f * birchFleck(p));
    });
    paint::paintRegion(canvas, layout::plywoodEdge, [](paint::Pixel const& p) {
        const PlyPoint ply = plyAt(p);
        const Colour layer = ply.ply % 2 == 1 ? birchEndGrain * (0.9f + 0.15f * ply.fleck)
                                              : birchPale * (0.94f + 0.08f * ply.fleck);
        return glm::mix(layer, glueLine, ply.glue);
    });
    return paint::toRgbImage(canvas);
}

RgbImage paintPlywoodNormals(PackImage const& declared) {
    paint::HeightField field(declared.width, declared.height);
    paint::paintRegion(field, layout::plywoodFace,
                       [](paint::Pixel const& p) { return -0.5f * birchFigure(p) + 0.25f * birchFleck(p); });
    paint::paintRegion(field, layout::plywoodEdge, [](paint::Pixel const& p) {
        const PlyPoint ply = plyAt(p);
        const float roughness = ply.ply % 2 == 1 ? 0.5f * ply.fleck : 0.15f * ply.fleck;
        return -2.5f * ply.glue + roughness;
    });
    return paint::normalMapOf(field, 0.6f);
}
