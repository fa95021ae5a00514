// The beer bottle, in model units: the Bottle scene hangs its bottles from a point 4 above their base, the
// Room scene stands them on its coffee table at scale 0.02 and lays one on its side.
#include <vector>

#include "bottle_makers.h"
#include "bottle_texture_regions.h"
#include "room_shapes.h"

using namespace roomshapes;

namespace {

constexpr float pi = 3.14159265f;

// The body's radius; the Room scene lays one bottle on its side with its axis this far above the table top.
constexpr float bottleRadius = 1.25f;
// Once around the body is the image's width, so the label's height at the same density is 0.3 of it.
constexpr float bodyCircumference = 2.0f * pi * bottleRadius;
constexpr float labelBottom = 1.25f;
constexpr float labelTop = labelBottom + 0.3f * bodyCircumference;
// A stubby bottle: the Bottle scene hangs each one from a point 4 above its base and spins it beside its
// neighbours, 7.7 away at their closest, so the cap's reach above that point (3.2) plus the base's below it
// must stay short of that gap while the two swing past each other.
constexpr float bodyTop = 4.45f;
constexpr float neckTop = 6.6f;
constexpr float capTop = 7.2f;

float top(const UvRect& rect) {
    return rect.min.y + rectInset;
}

float bottom(const UvRect& rect) {
    return rect.max.y - rectInset;
}

}  // namespace

// Standing on its origin, 7.2 tall: a rounded heel, the body, the label band (its own faces), shoulder, neck
// and a crown cap with pleats that sits on the neck's top ring. u = 0.5 (the brand's middle) faces +z.
MeshDescription buildBeer() {
    MeshDescription mesh;
    constexpr int segments = 18;
    const glm::vec3 base{0.0f};
    addLathe(mesh, base, {{{0, 0}, {0.9f, 0}}, bottom(regions::beerBody) - 0.02f, bottom(regions::beerBody)},
             segments);
    addLathe(mesh, base,
             {{{0.9f, 0}, {1.15f, 0.12f}, {bottleRadius, 0.45f}, {bottleRadius, labelBottom}},
              bottom(regions::beerBody),
              top(regions::beerBody)},
             segments);
    addLathe(mesh, base,
             {{{bottleRadius, labelBottom}, {bottleRadius, labelTop}},
              bottom(regions::beerLabel),
              top(regions::beerLabel)},
             segments);
    addLathe(mesh, base,
             {{{bottleRadius, labelTop},
               {bottleRadius, bodyTop},
               {1.12f, 4.95f},
               {0.8f, 5.5f},
               {0.5f, 6.0f},
               {0.5f, neckTop}},
              bottom(regions::beerNeck),
              top(regions::beerNeck)},
             segments);
    ProfileRun cap{{{0.5f, neckTop}, {0.62f, neckTop}, {0.62f, 6.98f}, {0.45f, 7.19f}, {0, capTop}},
                   bottom(regions::beerCap),
                   top(regions::beerCap)};
    cap.crimp = 0.05f;
    addLathe(mesh, base, cap, segments);
    return finishMesh(std::move(mesh));
}
