// The room's atlas: floorboards, wallpaper, plaster ceiling, the window onto the night and the door, each in
// its rectangle of the layout. The room is lit dimly, so the colours sit in the upper mid-tones.
#include <cmath>

#include "materials_kit.h"
#include "room_texture_regions.h"
#include "show_images.h"

using paint::Colour;

namespace {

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
