// The room folder's pictures, painted for a room lit dimly, so the colours sit in the upper mid-tones: the
// room's atlas (floorboards, wallpaper, plaster ceiling, the window onto the night and the door, each in its
// rectangle of the layout); the walnut of the coffee table and the birch plywood of the television stand,
// each a colour map and a normal map painted from the same pattern functions, so the grain and the plies sit
// in the same places in both; the television's test card and its back, lettered in the show's display face
// with the coral accent that ties them to the rest of the show; and the big plant's leaf card.
#include <algorithm>
#include <cmath>
#include <vector>

#include "materials_kit.h"
#include "materials_lettering.h"
#include "room_makers.h"
#include "room_texture_regions.h"

using paint::Colour;
using paint::navy;
using paint::white;

namespace {

constexpr float pi = 3.14159265f;

// --- The room's atlas -------------------------------------------------------------------------------------

// Oak boards running along u, twelve across the floor, joints staggered from row to row.
Colour floorboards(paint::Pixel const& p) {
    constexpr int boards = 12;
    const float across = p.local.y * float(boards);
    const int board = int(across);
    const float withinBoard = across - float(board);
    const float along = p.local.x * 2.0f + paint::hash(board, 0, 41) * 2.0f;
    const int piece = int(along);
    const float withinPiece = along - float(piece);
    const float tone = paint::hash(board, piece, 42);
    const Colour oak = glm::mix(paint::bytes(218, 166, 110), paint::bytes(240, 194, 136), tone);
    // Grain along the board, each board cut from a different place in the log.
    const float ring = withinBoard * 5.0f +
                       1.5f * paint::softNoise(along * 3.0f, across * 2.0f, 12, boards * 2, 43) + tone * 7.0f;
    // Each ring darkens and fades back within its own width, with no edge where one ring meets the next.
    const float phase = ring - std::floor(ring);
    const float grain = paint::smoothStep(0.5f, 0.8f, phase) * (1.0f - paint::smoothStep(0.82f, 1.0f, phase));
    const float gapAcross = std::min(withinBoard, 1.0f - withinBoard) * 1024.0f / float(boards);
    const float gapAlong = std::min(withinPiece, 1.0f - withinPiece) * 512.0f;
    // The joints are soft bands some eight texels wide: seen from the far end of the room a texel is about
    // half a pixel, and a thinner line would flicker as the camera moves.
    const float gap = 1.0f - paint::smoothStep(1.0f, 4.5f, std::min(gapAcross, gapAlong));
    // The gaps stay a mid brown: under the room's grazing light a darker line would read as black.
    return glm::mix(oak * (1.0f - 0.16f * grain), paint::bytes(150, 106, 68), 0.8f * gap);
}

// Cream wallpaper with quiet stripes and a small diamond in every other stripe.
Colour wallpaper(paint::Pixel const& p) {
    constexpr int stripes = 16;
    const float across = p.local.x * float(stripes);
    const int stripe = int(across);
    const float within = across - float(stripe);
    const Colour cream = paint::bytes(222, 204, 176);
    const Colour band = paint::bytes(204, 184, 156);
    Colour colour = stripe % 2 == 0 ? band : cream;
    // Thin lines at the stripe edges.
    const float line = 1.0f - paint::smoothStep(0.01f, 0.025f, std::min(within, 1.0f - within));
    colour = glm::mix(colour, paint::bytes(186, 160, 130), 0.6f * line);
    if (stripe % 2 == 0) {
        constexpr float repeat = 1.0f / 16.0f;
        const float offset = stripe % 4 == 0 ? 0.0f : repeat * 0.5f;
        const float cell = std::fmod(p.local.y + offset, repeat) / repeat;
        const float diamond = std::abs(within - 0.5f) * 2.0f + std::abs(cell - 0.5f) * 2.0f * 0.6f;
        colour = glm::mix(colour, paint::bytes(204, 140, 118), 0.8f * paint::inside(diamond - 0.28f, 0.05f));
    }
    // A paper's faint mottle.
    return colour * (0.96f + 0.06f * paint::softNoise(p.local.x * 16.0f, p.local.y * 16.0f, 16, 16, 44));
}

Colour plaster(paint::Pixel const& p) {
    const float mottle = paint::softNoise(p.local.x * 24.0f, p.local.y * 24.0f, 24, 24, 45);
    return paint::bytes(232, 226, 214) * (0.95f + 0.07f * mottle);
}

// The night outside: a blue gradient, stars, the moon and a dark row of roofs with a few lit windows.
Colour nightSky(glm::vec2 q, int x, int y) {
    Colour sky =
        glm::mix(paint::bytes(30, 46, 108), paint::bytes(84, 106, 170), paint::smoothStep(0.0f, 1.0f, q.y));
    // Stars: at most one in each 24-pixel cell, a small round dot somewhere inside it.
    constexpr int cell = 24;
    const int cellX = x / cell;
    const int cellY = y / cell;
    if (paint::hash(cellX, cellY, 46) > 0.82f && q.y < 0.72f) {
        const glm::vec2 centre{float(cellX * cell) + 4.0f + 16.0f * paint::hash(cellX, cellY, 47),
                               float(cellY * cell) + 4.0f + 16.0f * paint::hash(cellX, cellY, 48)};
        // At least two texels across with a soft rim: a star any smaller twinkles as the camera moves.
        const float radius = 2.0f + 1.5f * paint::hash(cellX, cellY, 49);
        const float d = glm::length(glm::vec2(float(x) + 0.5f, float(y) + 0.5f) - centre);
        sky = glm::mix(sky, paint::bytes(236, 240, 255), paint::inside(d - radius, 3.0f));
    }
    const glm::vec2 moon{0.68f, 0.22f};
    const glm::vec2 d = (q - moon) * glm::vec2(1.0f, 2.0f);  // the window is twice as tall as wide
    const float distance = glm::length(d);
    sky += Colour(0.18f, 0.18f, 0.22f) * std::exp(-distance * 9.0f);
    const float crescent = glm::length(d - glm::vec2(0.035f, -0.02f));
    if (distance < 0.11f && crescent > 0.1f) {
        sky = paint::bytes(250, 240, 206);
    }
    // Roofs: blocks of varying height along the bottom quarter.
    const int block = int(q.x * 9.0f);
    const float top = 0.74f + 0.12f * paint::hash(block, 0, 50);
    if (q.y > top) {
        Colour roof = paint::bytes(26, 28, 48);
        const int windowColumn = int(q.x * 60.0f);
        const int windowRow = int((q.y - top) * 80.0f);
        const float wx = q.x * 60.0f - float(windowColumn);
        const float wy = (q.y - top) * 80.0f - float(windowRow);
        if (wx > 0.3f && wx < 0.75f && wy > 0.25f && wy < 0.75f && windowRow > 0 &&
            paint::hash(windowColumn, windowRow, 51) > 0.8f) {
            roof = paint::bytes(255, 196, 110);
        }
        return roof;
    }
    return sky;
}

// A white-painted frame with a cross of glazing bars and a sill at the bottom; the glass meets the wood in a
// ramp two texels wide, so the frame's edges hold still as the camera moves.
Colour window(paint::Pixel const& p) {
    const glm::vec2 q = p.local;
    const Colour paintWhite = paint::bytes(236, 232, 222);
    const float frameX = 0.09f;
    const float frameY = 0.05f;
    const float bar = 0.025f;
    // Texels from the nearest wood, negative on it: the region is 512 texels wide and 1024 tall.
    const glm::vec2 texels{512.0f, 1024.0f};
    const float toFrame = std::min({(q.x - frameX) * texels.x, (1.0f - frameX - q.x) * texels.x,
                                    (q.y - frameY) * texels.y, (1.0f - frameY * 1.6f - q.y) * texels.y});
    const float toBar = std::min((std::abs(q.x - 0.5f) - bar * 0.5f) * texels.x,
                                 (std::abs(q.y - 0.42f) - bar * 0.25f) * texels.y);
    const float glass = paint::smoothStep(-1.0f, 1.0f, std::min(toFrame, toBar));
    // The sill at the bottom catches more of the room's light.
    const Colour wood = paintWhite * (q.y > 1.0f - frameY * 1.6f ? 0.96f : 0.88f);
    if (glass <= 0.0f) {
        return wood;
    }
    const float innerX = (q.x - frameX) / (1.0f - 2.0f * frameX);
    const float innerY = (q.y - frameY) / (1.0f - frameY * 2.6f);
    // Next to the frame the glass picks up its shadow.
    const float edge = std::min({q.x - frameX, 1.0f - frameX - q.x, std::abs(q.x - 0.5f) - bar * 0.5f});
    const float shadow = 1.0f - 0.35f * (1.0f - paint::smoothStep(0.0f, 0.03f, edge));
    return glm::mix(wood, nightSky({innerX, innerY}, p.x, p.y) * shadow, glass);
}

// A wooden door with four sunk panels, its frame, and a brass handle on the right.
Colour door(paint::Pixel const& p) {
    const glm::vec2 q = p.local;
    const Colour trim = paint::bytes(232, 226, 214);
    if (q.x < 0.06f || q.x > 0.94f || q.y < 0.03f) {
        return trim * (q.x < 0.015f || q.x > 0.985f ? 0.85f : 0.95f);
    }
    const float grain = paint::softNoise(q.x * 40.0f, q.y * 3.0f, 40, 3, 52);
    Colour wood = glm::mix(paint::bytes(176, 112, 70), paint::bytes(150, 92, 56), grain);
    // The panels, in door coordinates: two columns, a short upper pair and a tall lower pair.
    const glm::vec2 d{(q.x - 0.06f) / 0.88f, (q.y - 0.03f) / 0.97f};
    const glm::vec2 halfUpper{0.17f, 0.15f};
    const glm::vec2 halfLower{0.17f, 0.22f};
    float panel = 1e9f;
    for (float cx : {0.28f, 0.72f}) {
        panel = std::min(panel, paint::roundedBoxDistance(d, {cx, 0.24f}, halfUpper, 0.02f));
        panel = std::min(panel, paint::roundedBoxDistance(d, {cx, 0.68f}, halfLower, 0.02f));
    }
    if (panel < 0.0f && panel > -0.025f) {
        // The moulding around each panel: a dark groove, then a lit chamfer.
        wood *= panel > -0.0125f ? 0.78f : 1.12f;
    } else if (panel < 0.0f) {
        wood *= 1.04f;
    }
    // The handle: a round rose and a lever, brass.
    const glm::vec2 handle{0.945f, 0.52f};
    // The door is twice as tall as wide: y counts double for a round rose.
    const glm::vec2 h = (d - handle) * glm::vec2(1.0f, 2.0f);
    const float rose = glm::length(h) - 0.04f;
    const float lever =
        paint::roundedBoxDistance(d, handle - glm::vec2(0.06f, 0.0f), {0.065f, 0.012f}, 0.01f);
    const float brass = std::min(rose, lever);
    if (brass < 0.0f) {
        const float shine = std::clamp(-brass * 30.0f, 0.0f, 1.0f);
        return glm::mix(paint::bytes(168, 122, 52), paint::bytes(250, 214, 130), shine);
    }
    return wood;
}

}  // namespace

RgbImage paintRoom(PackImage const& declared) {
    paint::Canvas canvas(declared.width, declared.height);
    paint::paintRegion(canvas, regions::roomFloor, floorboards);
    paint::paintRegion(canvas, regions::roomWall, wallpaper);
    paint::paintRegion(canvas, regions::roomCeiling, plaster);
    paint::paintRegion(canvas, regions::roomWindow, window);
    paint::paintRegion(canvas, regions::roomDoor, door);
    return paint::toRgbImage(canvas);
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

namespace {

// --- Television -------------------------------------------------------------------------------------------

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

namespace {

// --- Big plant --------------------------------------------------------------------------------------------

// The big plant's leaf card: long leaves fanning up from the bottom middle on exact black, which the
// transparent material cuts away. Leaves have hard edges and stay well above black everywhere, so no leaf
// texel is cut and no edge fades into a grey fringe of near-black.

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
