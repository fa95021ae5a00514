// The burger box, the burger's seven layers and the toilet, as smooth turned solids.
//
// The box's two halves meet at y = 0 and hinge about the x axis through the origin, their back edge: the
// scenes turn the lid about that axis, and a positive turn lifts its front (-z), so the box reaches from the
// hinge back along -z with its middle at z = -2.5. Its underside is where the Room scene's table top is. The
// layers are placed by the Burger scene 2.5 behind the box's origin, so their axis is at z = -5 in their own
// frame; at rest they stack from the tray's floor in the order bottom bun, steak, cheese, middle bun, steak,
// cheese, top bun, the second steak and cheese being the same meshes lifted by 0.5 on their nodes.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "burger_makers.h"
#include "burger_texture_regions.h"
#include "lathe.h"

namespace {

// The square footprint of the closed box at its seam, rounded at the corners.
constexpr Outline boxSeam{2.5f, 2.5f, 2.5f, -2.5f, 8.0f};
constexpr float boxUnderside = -1.667f;  // resting on the Room's table top
constexpr float trayFloor = -1.55f;
constexpr float lidCeiling = 1.13f;
constexpr float lidTop = 1.27f;
// How far in the lid's top face (and the print on it) begins: the rounded edge around it maps the print too.
constexpr float lidPrintInset = 0.25f;

// The burger's axis in the layers' frame and where its stack starts, just above the tray's floor.
constexpr float burgerZ = -5.0f;
constexpr float stackBase = -1.52f;
// The second steak and cheese rise this much on their nodes.
constexpr float secondLayerLift = 0.5f;

Outline circle(float radius) {
    return Outline::circle(radius, burgerZ);
}

}  // namespace

// An open tray with tapered walls and a flat rim at the seam.
MeshDescription buildBurgerBoxBottom() {
    const LatheRing rings[] = {
        axisAt(boxUnderside, boxSeam.centreZ),
        {boxSeam.inset(0.42f), boxUnderside},
        {boxSeam.inset(0.3f), boxUnderside + 0.08f},
        {boxSeam.inset(0.02f), -0.12f},
        {boxSeam, 0.0f, true},
        {boxSeam.inset(0.08f), 0.0f, true},
        {boxSeam.inset(0.36f), trayFloor + 0.02f},
        axisAt(trayFloor, boxSeam.centreZ),
    };
    LatheSettings settings;
    settings.segments = 24;
    return lathe(rings, settings);
}

// The tray upside down, from the inside of its top out over the rim to the top face with the print.
MeshDescription buildBurgerBoxTop() {
    const Outline printEdge = boxSeam.inset(lidPrintInset);
    const LatheRing rings[] = {
        axisAt(lidCeiling, boxSeam.centreZ),
        {boxSeam.inset(0.4f), lidCeiling},
        {boxSeam.inset(0.12f), 0.08f},
        {boxSeam.inset(0.08f), 0.0f, true},
        {boxSeam, 0.0f, true},
        {printEdge, lidTop - 0.14f},
        {boxSeam.inset(0.55f), lidTop - 0.01f},
        axisAt(lidTop, boxSeam.centreZ),
    };
    // Bands 0 and 1 are the inside (the ceiling and the inner wall down to the rim), 2 to 4 the rim and the
    // outer wall, 5 on the top face.
    constexpr int lastInsideBand = 1;
    constexpr int firstPrintBand = 5;
    LatheSettings settings;
    settings.segments = 24;
    // The print lies flat on the top, upright when the lid is shut and seen from in front of the box, as the
    // Burger scene shows it while it builds: its top edge along the hinge, its left towards +x. The inside
    // is unprinted kraft, laid flat so that it does not gather to a point in the middle; round the outer
    // walls the cardboard runs along the strip.
    auto across = [](const Outline& outline, const glm::vec3& p) {
        return glm::vec2((outline.halfWidth - p.x) / (2.0f * outline.halfWidth),
                         (outline.centreZ + outline.front - p.z) / (outline.front + outline.back));
    };
    settings.uv = [&](const glm::vec3& p, int band, float around, float along) {
        if (band >= firstPrintBand) {
            return latheUvInRect(regions::boxLidTop, across(printEdge, p));
        }
        if (band <= lastInsideBand) {
            return latheUvInRect(regions::boxLidInside, across(boxSeam, p));
        }
        return latheUvInRect(regions::boxLidSide, {around, along});
    };
    return lathe(rings, settings);
}

namespace {

// The crown's profile above its cut face: (radius, height) from the rim of the cut to the top of the dome.
// Tall enough that the bun reads as a dome from the side, low enough to clear the closed lid's ceiling.
constexpr glm::vec2 crownProfile[] = {{1.7f, 0.0f},  {1.98f, 0.08f}, {2.04f, 0.28f}, {1.95f, 0.6f},
                                      {1.66f, 0.9f}, {1.16f, 1.12f}, {0.56f, 1.23f}, {0.0f, 1.26f}};

// The dome's height above the cut face at `radius`, between the profile's points (from the top down).
float crownHeight(float radius) {
    for (std::size_t i = std::size(crownProfile) - 1; i > 2; --i) {
        const glm::vec2 inner = crownProfile[i];
        const glm::vec2 outer = crownProfile[i - 1];
        if (radius <= outer.x) {
            return glm::mix(inner.y, outer.y, (radius - inner.x) / (outer.x - inner.x));
        }
    }
    return crownProfile[2].y;
}

// One sesame seed lying on the dome at (radius, angle): a flat spindle along the dome's slope, half of it
// standing proud of the crust so that it catches the light and breaks the dome's outline.
void addSeed(MeshDescription& mesh, float base, float radius, float angle, float twist) {
    const Outline spindle{0.13f, 0.065f, 0.065f, 0.0f, 2.0f};
    const LatheRing rings[] = {axisAt(-0.035f, 0.0f), {spindle, 0.0f}, axisAt(0.045f, 0.0f)};
    LatheSettings settings;
    settings.segments = 5;
    MeshDescription seed;
    addLathe(seed, rings, settings);
    // The dome's slope here gives the seed's up; its length runs across the slope, turned by `twist`.
    const float step = 0.05f;
    const float slope = (crownHeight(radius + step) - crownHeight(radius - step)) / (2.0f * step);
    const glm::vec3 outward(std::cos(angle), 0.0f, std::sin(angle));
    const glm::vec3 up = glm::normalize(glm::vec3(0.0f, 1.0f, 0.0f) - slope * outward);
    const glm::vec3 along0 = glm::normalize(glm::cross(up, outward));
    const glm::vec3 across0 = glm::cross(along0, up);
    const glm::vec3 along = std::cos(twist) * along0 + std::sin(twist) * across0;
    const glm::vec3 across = glm::cross(along, up);
    const glm::mat3 frame(along, up, across);
    const glm::vec3 centre(radius * outward.x, base + crownHeight(radius), burgerZ + radius * outward.z);
    const auto first = unsigned(mesh.positions.size());
    for (std::size_t i = 0; i < seed.positions.size(); ++i) {
        mesh.positions.push_back(centre + frame * seed.positions[i]);
        mesh.normals.push_back(glm::normalize(frame * seed.normals[i]));
        mesh.uvs.push_back(seed.uvs[i]);
    }
    for (unsigned index : seed.indices) {
        mesh.indices.push_back(first + index);
    }
}

}  // namespace

// A domed crown on a flat cut face, scattered with seeds.
MeshDescription buildBurgerTop() {
    const float base = stackBase + 1.27f;
    std::vector<LatheRing> rings{axisAt(base, burgerZ)};
    for (std::size_t i = 0; i + 1 < std::size(crownProfile); ++i) {
        rings.push_back({circle(crownProfile[i].x), base + crownProfile[i].y, i == 0});
    }
    rings.push_back(axisAt(base + crownProfile[std::size(crownProfile) - 1].y, burgerZ));
    LatheSettings settings;
    settings.segments = 24;
    MeshDescription mesh = lathe(rings, settings);
    // Two loose rings of seeds, each seed a little off its place and turned its own way, the same every
    // build.
    constexpr int seedCount = 12;
    for (int i = 0; i < seedCount; ++i) {
        const bool outer = i % 2 == 0;
        const float wobble = std::sin(float(i) * 2.4f);
        const float radius = (outer ? 1.42f : 0.78f) + 0.1f * wobble;
        const float angle = float(i) * 6.2831853f / float(seedCount) + 0.25f * std::cos(float(i) * 1.7f);
        addSeed(mesh, base, radius, angle, 1.2f * wobble);
    }
    return mesh;
}

// A round heel with its cut face up.
MeshDescription buildBurgerBottom() {
    const float top = stackBase + 0.47f;
    const LatheRing rings[] = {
        axisAt(stackBase, burgerZ),
        {circle(1.7f), stackBase},
        {circle(1.92f), stackBase + 0.1f},
        {circle(1.98f), stackBase + 0.27f},
        {circle(1.9f), top - 0.04f},
        {circle(1.65f), top, true},
        axisAt(top, burgerZ),
    };
    LatheSettings settings;
    settings.segments = 36;
    return lathe(rings, settings);
}

// A thin slice cut on both faces, its crust rounded.
MeshDescription buildBurgerMiddle() {
    const float bottom = stackBase + 0.775f;
    const float top = bottom + 0.19f;
    const LatheRing rings[] = {
        axisAt(bottom, burgerZ),        {circle(1.72f), bottom, true}, {circle(1.92f), bottom + 0.04f},
        {circle(1.96f), bottom + 0.1f}, {circle(1.92f), top - 0.04f},  {circle(1.72f), top, true},
        axisAt(top, burgerZ),
    };
    LatheSettings settings;
    settings.segments = 36;
    return lathe(rings, settings);
}

// A patty pressed by hand: its rim goes in and out round the edge and wavers up and down, so that its
// outline reads as meat and not as a disc; the middle of each face stays flat for the cheese to lie on.
MeshDescription buildBurgerSteak() {
    const float bottom = stackBase + 0.47f;
    const float top = bottom + 0.26f;
    const LatheRing rings[] = {
        axisAt(bottom, burgerZ),
        {circle(1.3f), bottom},
        {circle(1.8f), bottom},
        {circle(2.0f), bottom + 0.05f},
        {circle(2.04f), bottom + 0.13f},
        {circle(1.98f), top - 0.04f},
        {circle(1.78f), top},
        {circle(1.3f), top},
        axisAt(top, burgerZ),
    };
    LatheSettings settings;
    settings.segments = 30;
    settings.deform = [](const glm::vec3& p) {
        const glm::vec2 offset{p.x, p.z - burgerZ};
        const float reach = glm::length(offset);
        // Nothing moves inside the flat middle; the rough edge grows towards the rim.
        const float edge = std::clamp((reach - 1.3f) / 0.5f, 0.0f, 1.0f);
        const float angle = std::atan2(offset.y, offset.x);
        const float lumps = 0.07f * std::sin(5.0f * angle) + 0.045f * std::sin(9.0f * angle + 1.0f) +
                            0.03f * std::sin(14.0f * angle + 2.3f);
        const float waver = 0.04f * std::sin(7.0f * angle + 0.6f) * edge;
        const float scale = 1.0f + lumps * edge;
        return glm::vec3(offset.x * scale, p.y + waver, burgerZ + offset.y * scale);
    };
    return lathe(rings, settings);
}

// A square slice laid on the patty, its corners hanging down past the patty's edge.
MeshDescription buildBurgerCheese() {
    const Outline slice{2.0f, 2.0f, 2.0f, burgerZ, 10.0f};
    // Above the patty's top face even where its rim wavers up (0.04 at most), so that no brown pokes
    // through the yellow; the slices' tops sink a little into the buns above them, out of sight.
    const float bottom = stackBase + 0.775f;
    const float middle = bottom + 0.0175f;
    const float top = bottom + 0.035f;
    // Rings close together towards the edge, where the slice bends over.
    const LatheRing rings[] = {
        axisAt(bottom, burgerZ),      {slice.inset(0.55f), bottom}, {slice.inset(0.3f), bottom},
        {slice.inset(0.15f), bottom}, {slice.inset(0.05f), bottom}, {slice.inset(0.025f), bottom},
        {slice, middle, true},        {slice.inset(0.025f), top},   {slice.inset(0.05f), top},
        {slice.inset(0.15f), top},    {slice.inset(0.3f), top},     {slice.inset(0.55f), top},
        axisAt(top, burgerZ),
    };
    LatheSettings settings;
    // A vertex at every corner and one between.
    settings.segments = 16;
    settings.deform = [middle](const glm::vec3& p) {
        // The patty holds the slice flat; only the corners, past the patty's lumpy rim (2.34 at its
        // widest), hang down, so that the slice shows four drooping tips against the patty's brown. The
        // sheet bends as a whole: its two faces stay their thickness apart across the bend, measured along
        // the bent sheet's normal, and it eases in and out of the bend so that they never cross.
        const glm::vec2 offset{p.x, p.z - burgerZ};
        const float reach = glm::length(offset);
        constexpr float start = 2.3f;
        constexpr float span = 0.22f;
        constexpr float hang = 0.5f;
        const float sag = std::clamp((reach - start) / span, 0.0f, 1.0f);
        const float drop = hang * sag * sag * (3.0f - 2.0f * sag);
        const float slope = hang * 6.0f * sag * (1.0f - sag) / span;
        const glm::vec2 outward = reach > 0.0f ? offset / reach : glm::vec2(0.0f);
        const glm::vec3 normal = glm::normalize(glm::vec3(-slope * outward.x, 1.0f, -slope * outward.y));
        return glm::vec3(p.x, middle - drop, p.z) + (p.y - middle) * normal;
    };
    return lathe(rings, settings);
}
