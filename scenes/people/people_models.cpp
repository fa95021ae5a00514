// The sofa and the two friends on it, as rounded subdivision surfaces. The sofa and the person share one
// frame (people_shapes.h); the hat and the glasses have their own, since the scenes hang them on nodes of
// their own just above and in front of the head.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "cage_surface.h"
#include "mesh_builder.h"
#include "people_makers.h"
#include "people_shapes.h"
#include "people_texture_regions.h"

namespace {

// A box rounded by two levels of subdivision and stretched back out to fill its bounds; the sharper its
// creased edges, the tighter their rounding (0 for a soft pebble).
RefinedSurface roundedBox(const glm::vec3& min, const glm::vec3& max, float edgeSharpness) {
    PolygonCage cage = boxCage(min, max);
    if (edgeSharpness > 0) {
        creaseEdges(cage, edgeSharpness, [](const glm::vec3&) { return true; });
    }
    RefinedSurface surface = refineCage(cage, 2);
    fitToBounds(surface, min, max);
    return surface;
}

// A smooth ellipsoid without poles: a refined cube pushed out onto the ellipsoid.
RefinedSurface ellipsoid(const glm::vec3& centre, const glm::vec3& radii, int levels) {
    RefinedSurface surface = refineCage(boxCage(glm::vec3(-1), glm::vec3(1)), levels);
    for (glm::vec3& point : surface.points) {
        point = centre + radii * glm::normalize(point);
    }
    return surface;
}

// One joint of a limb: where its axis passes and how thick the limb is there.
struct Joint {
    glm::vec3 centre;
    float radius;
};

// A rounded tube through `joints`, refined `levels` times.
RefinedSurface limb(std::initializer_list<Joint> joints, const glm::vec3& side, int levels = 2) {
    std::vector<TubeSection> sections;
    for (const Joint& joint : joints) {
        // The subdivided section comes out about 0.93 of the cage's half size.
        sections.push_back({joint.centre, glm::vec2(joint.radius / 0.93f)});
    }
    return refineCage(tubeCage(sections, side), levels);
}

// The point of the head's front surface at `x`, `y`, raised `lift` out of it.
glm::vec3 onFace(float x, float y, float lift) {
    const glm::vec3 r = people::headRadii;
    const float dx = x / r.x;
    const float dy = (y - people::headCentre.y) / r.y;
    return {x, y, people::headCentre.z + r.z * std::sqrt(1 - dx * dx - dy * dy) + lift};
}

// The glints cut through a lens, as bands across it on its outer side, given as shares of the lens radius
// from its centre along a direction 25 degrees above the outward horizontal: one wide, one thin. Through
// them the lit face shows, so the dark glass reads as glass whatever light falls on its single dark
// material. They stay off the eyes' lines of sight, which meet a lens a fifth of its radius towards the
// nose from its centre, anywhere from near its bottom to near its top as the People scene tips the glasses.
constexpr float glintBands[][2] = {{0.3f, 0.48f}, {0.6f, 0.7f}};

// One convex piece of a lens facing +z: the part of the disc of `radius` about `centre` whose distance along
// the direction `along` lies between `from` and `to` (shares of the radius), fanned from its middle.
void addLensPiece(MeshDescription& lens, const glm::vec3& centre, float radius, const glm::vec2& along,
                  float from, float to, int segments) {
    const glm::vec2 across{-along.y, along.x};
    // The outline: up one chord, along the arc, down the other chord and back along the opposite arc.
    std::vector<glm::vec2> outline;
    const float a0 = std::acos(std::clamp(from, -1.0f, 1.0f));
    const float a1 = std::acos(std::clamp(to, -1.0f, 1.0f));
    for (int s = 0; s <= segments; ++s) {
        const float angle = a0 + (a1 - a0) * static_cast<float>(s) / static_cast<float>(segments);
        outline.push_back(std::cos(angle) * along + std::sin(angle) * across);
    }
    for (int s = 0; s <= segments; ++s) {
        const float angle = a1 + (a0 - a1) * static_cast<float>(s) / static_cast<float>(segments);
        outline.push_back(std::cos(angle) * along - std::sin(angle) * across);
    }
    glm::vec2 middle(0);
    for (const glm::vec2& point : outline) {
        middle += point / static_cast<float>(outline.size());
    }
    const auto first = static_cast<unsigned>(lens.positions.size());
    lens.positions.push_back(centre + glm::vec3(radius * middle, 0));
    lens.normals.push_back({0, 0, 1});
    lens.uvs.push_back(0.5f + 0.5f * middle);
    for (const glm::vec2& point : outline) {
        lens.positions.push_back(centre + glm::vec3(radius * point, 0));
        lens.normals.push_back({0, 0, 1});
        lens.uvs.push_back(0.5f + 0.5f * point);
    }
    const auto count = static_cast<unsigned>(outline.size());
    for (unsigned i = 0; i < count; ++i) {
        const unsigned next = (i + 1) % count;
        // The outline runs clockwise seen from the front: the fan turns it over to face +z.
        lens.indices.insert(lens.indices.end(), {first, first + 1 + next, first + 1 + i});
    }
}

// A lens and its cup: a flat disc facing +z in the frame's ring, cut through by the glints, and behind it a
// short wall running back `depth` towards the face, so that the glasses meet the face wherever the scenes
// hang them in front of it.
MeshDescription lensCup(const glm::vec3& centre, float radius, float depth, int segments) {
    MeshDescription cup;
    const glm::vec3 lensFace = centre + glm::vec3(0, 0, 0.012f);
    const float outward = centre.x < 0 ? -1.0f : 1.0f;
    const glm::vec2 along{outward * 0.9063078f, 0.4226183f};
    float from = -1.0f;
    for (const auto& band : glintBands) {
        addLensPiece(cup, lensFace, radius, along, from, band[0], segments / 2);
        from = band[1];
    }
    addLensPiece(cup, lensFace, radius, along, from, 1.0f, 3);
    const auto wall = static_cast<unsigned>(cup.positions.size());
    for (int s = 0; s < segments; ++s) {
        const float angle = 6.2831853f * static_cast<float>(s) / static_cast<float>(segments);
        const glm::vec2 rim{std::cos(angle), std::sin(angle)};
        // The wall's front and back edges with the wall's outward normal.
        for (float back : {0.0f, depth}) {
            cup.positions.push_back(centre + glm::vec3(radius * rim, -back));
            cup.normals.push_back(glm::vec3(rim, 0));
            cup.uvs.push_back({static_cast<float>(s) / static_cast<float>(segments), back / depth});
        }
    }
    for (int s = 0; s < segments; ++s) {
        const unsigned front = wall + 2u * static_cast<unsigned>(s);
        const unsigned frontNext = wall + 2u * static_cast<unsigned>((s + 1) % segments);
        // Counter-clockwise seen from around it.
        cup.indices.insert(cup.indices.end(),
                           {front, front + 1, frontNext + 1, front, frontNext + 1, frontNext});
    }
    return cup;
}

}  // namespace

// Facing +z, origin on the floor under the middle of the seat: two seat cushions whose tops are the seat
// (people_shapes.h), two back cushions the people lean on, rolled arms, a base and a back frame. Each panel's
// fabric starts at its own corner, so its stitched border runs along the panel's edge.
MeshDescription buildSofa() {
    SurfaceAssembly sofa;
    // The fabric panel repeats once per 4 model units on every face, the density its weave is painted for.
    const float panelsPerUnit = (regions::sofaPanel.max.x - regions::sofaPanel.min.x) / 4.0f;
    auto add = [&](const RefinedSurface& part, const glm::vec3& corner) {
        sofa.add(part, corner, panelsPerUnit);
    };
    for (float side : {-1.0f, 1.0f}) {
        const float inner = 0.04f * side;
        const float outer = 4.0f * side;
        // The cushion's top domes a little; its highest point stands just above the seat height so that where
        // a person sits, off its middle, it is at the seat height.
        const glm::vec3 seatMin{std::min(inner, outer), 1.95f, -2.7f};
        add(roundedBox(seatMin, {std::max(inner, outer), people::seatTop + 0.008f, 1.35f}, 1.0f), seatMin);
        const glm::vec3 backMin{std::min(inner, outer), 2.95f, -3.25f};
        add(roundedBox(backMin, {std::max(inner, outer), 6.05f, -2.4f}, 1.0f), backMin);
        const glm::vec3 armMin{side < 0 ? -4.7f : 3.98f, 1.45f, -3.65f};
        add(roundedBox(armMin, {side < 0 ? -3.98f : 4.7f, 4.45f, 1.4f}, 0.4f), armMin);
    }
    const glm::vec3 baseMin{-4.1f, 1.45f, -3.4f};
    add(roundedBox(baseMin, {4.1f, 2.1f, 1.25f}, 2.0f), baseMin);
    const glm::vec3 frameMin{-4.3f, 1.45f, -3.7f};
    add(roundedBox(frameMin, {4.3f, 6.35f, -3.05f}, 1.5f), frameMin);
    return sofa.take(1800);
}

// Four tapered feet under the base's corners, from the floor (0.2 below the sofa's origin, where the room
// puts its floor) up into the base.
MeshDescription buildSofaLegs() {
    MeshBuilder legs;
    for (float x : {-4.2f, 4.2f}) {
        for (float z : {-3.2f, 0.9f}) {
            legs.addFrustum({x, -0.2f, z}, 0.15f, 0.22f, 1.75f, 8);
        }
    }
    SurfaceAssembly assembly;
    assembly.add(legs.take());
    return assembly.take(150);
}

// One friend sitting on the seat, hands on the lap, knees bent, feet flat on the floor: a clay figure with a
// big round head, in the frame of the sofa (people_shapes.h).
MeshDescription buildPerson() {
    SurfaceAssembly person;
    SurfaceAssembly head;
    const glm::vec3 across{1, 0, 0};

    // The body, from the seat to the shoulders, leaning on the back cushions.
    std::vector<TubeSection> torso{
        {{0, 3.0f, -1.85f}, {1.0f, 0.7f}},
        {{0, 4.3f, -1.85f}, {0.92f, 0.62f}},
        {{0, 5.5f, -1.85f}, {1.0f, 0.6f}},
        {{0, 6.2f, -1.85f}, {0.7f, 0.45f}},
    };
    RefinedSurface trunk = refineCage(tubeCage(torso, across), 2);
    fitToBounds(trunk, {-1.15f, people::seatTop, -2.5f}, {1.15f, 6.4f, -1.2f});
    person.add(trunk);
    person.add(limb({{{0, 5.9f, -1.95f}, 0.32f}, {{0, 6.9f, -1.98f}, 0.32f}}, across, 1));  // neck

    head.add(ellipsoid(people::headCentre, people::headRadii, 3));
    for (const glm::vec3& eye : {people::rightEye, people::leftEye}) {
        head.add(ellipsoid(eye, glm::vec3(people::eyeRadius), 1));
    }
    for (float side : {-1.0f, 1.0f}) {
        head.add(ellipsoid({0.78f * side, 7.0f, -2.1f}, {0.08f, 0.17f, 0.13f}, 1));  // ear
    }
    head.add(ellipsoid({0, 6.8f, -1.3f}, {0.13f, 0.11f, 0.13f}, 1));  // nose
    head.add(limb({{onFace(-0.26f, 6.64f, 0), 0.035f},
                   {onFace(-0.13f, 6.57f, 0), 0.04f},
                   {onFace(0.0f, 6.55f, 0), 0.04f},
                   {onFace(0.13f, 6.57f, 0), 0.04f},
                   {onFace(0.26f, 6.64f, 0), 0.035f}},
                  {0, 0, 1}, 1));  // a smile
    for (float side : {-1.0f, 1.0f}) {
        // Mirrored to this side: a box whose x runs from `inner` to `outer` away from the middle.
        auto sideBox = [side](float inner, float outer, const glm::vec2& y, const glm::vec2& z,
                              float sharpness) {
            const float a = inner * side;
            const float b = outer * side;
            return roundedBox({std::min(a, b), y.x, z.x}, {std::max(a, b), y.y, z.y}, sharpness);
        };

        // Thigh along the seat, its underside on the cushion, bending at the knee over the cushion's front
        // edge; the shin narrows down to the ankle.
        const float x = 0.6f * side;
        const float seat = people::seatTop;
        person.add(limb({{{x, seat + 0.55f, -1.7f}, 0.55f},
                         {{x, seat + 0.62f, 0.1f}, 0.52f},
                         {{x, seat + 0.95f, 1.75f}, 0.5f},
                         {{x, 1.9f, 1.95f}, 0.43f},
                         {{x, 0.45f, 2.0f}, 0.38f}},
                        across));
        person.add(sideBox(0.1f, 1.12f, {0, 0.65f}, {1.45f, 3.1f}, 2.0f));  // foot, flat sole

        // Arm hanging from the shoulder, the forearm forward to the hand on the thigh.
        const float thighTop = seat + 1.14f;
        person.add(limb({{{1.1f * side, 5.95f, -1.85f}, 0.36f},
                         {{1.38f * side, 4.75f, -1.7f}, 0.32f},
                         {{1.0f * side, 4.4f, -0.45f}, 0.28f}},
                        {0, 0, 1}));
        person.add(sideBox(0.45f, 1.2f, {thighTop - 0.08f, thighTop + 0.4f}, {-0.45f, 0.4f}, 0.0f));  // hand
        person.add(limb({{{0.55f * side, thighTop + 0.14f, -0.1f}, 0.12f},
                         {{0.42f * side, thighTop + 0.14f, 0.3f}, 0.11f}},
                        across, 1));  // thumb
    }
    // The head stays whole, since its outline is what the eye reads first; the body gives up the triangles.
    const MeshDescription face = head.take(SIZE_MAX);
    const MeshDescription rest = person.take(2200 - face.indices.size() / 3);
    SurfaceAssembly whole;
    whole.add(rest);
    whole.add(face);
    return whole.take(2200);
}

// A round-crowned hat, its origin in the middle of the rim: the head comes up into the crown and the rim's
// inner edge rests on it. A brim turned up a little at its edge, and a band around the crown.
MeshDescription buildHat() {
    const glm::vec2 profile[] = {
        {0.35f, 0.72f},                                  // inside the crown's top
        {0.64f, 0.52f}, {0.77f, 0.12f}, {0.77f, 0.0f},   // inner wall down to the rim
        {1.05f, 0.0f},  {1.33f, 0.07f}, {1.38f, 0.17f},  // the brim's underside and its upturned edge
        {1.25f, 0.12f}, {0.9f, 0.08f},                   // the brim's top
        {0.9f, 0.3f},   {0.84f, 0.33f}, {0.74f, 0.85f},  // band, then the crown narrowing upwards
        {0.62f, 1.02f}, {0.35f, 1.08f},                  // the crown's rounded top
    };
    PolygonCage cage = latheCage(profile, 8);
    RefinedSurface hat = refineCage(cage, 1);
    // A soft felt hat: smooth all over, even where the crown turns over at its top.
    SurfaceAssembly assembly(1.3f);
    assembly.add(hat);
    return assembly.take(500);
}

// Round sunglasses: two lenses, each cut by its glints, in round frames with cups that reach back to the
// face, in front of the eyes, a bridge over the nose and temples back to the ears, in the frame of the
// glasses' node (lenses ahead of its origin, people_shapes.h).
MeshDescription buildGlasses() {
    MeshBuilder glasses;
    const float frameRadius = people::lensOpening + 0.045f;
    for (const glm::vec3& lens : {people::rightLens, people::leftLens}) {
        const glm::mat4 upright = glm::rotate(glm::translate(glm::mat4(1), lens), 1.5707963f, {1, 0, 0});
        glasses.setTransform(upright);
        // A rounded rim standing proud of the lens, so its light and shade outline the glass it holds.
        glasses.addTorus({0, 0, 0}, frameRadius - 0.02f, 0.06f, 16, 5);
    }
    glasses.setTransform(glm::mat4(1));
    const float bridgeHalf = people::leftLens.x - frameRadius + 0.03f;
    glasses.addBox({-bridgeHalf, people::leftLens.y + 0.1f, people::leftLens.z - 0.03f},
                   {bridgeHalf, people::leftLens.y + 0.16f, people::leftLens.z + 0.03f});
    for (float side : {-1.0f, 1.0f}) {
        // From the frame's outer side back past the ear, along the side of the head.
        const glm::vec3 front{side * (people::leftLens.x + frameRadius - 0.01f), people::leftLens.y + 0.08f,
                              people::leftLens.z};
        const glm::vec3 back{side * 0.83f, people::leftLens.y + 0.06f, -0.15f};
        const glm::vec3 along = back - front;
        const float length = glm::length(along);
        const float turn = std::atan2(along.x, along.z);
        glasses.setTransform(glm::rotate(glm::translate(glm::mat4(1), front), turn, {0, 1, 0}));
        glasses.addBox({-0.025f, -0.03f, 0}, {0.025f, 0.03f, length});
    }
    SurfaceAssembly assembly;
    assembly.add(glasses.take());
    for (const glm::vec3& lens : {people::rightLens, people::leftLens}) {
        assembly.add(lensCup(lens, frameRadius - 0.03f, 0.35f, 14));
    }
    return assembly.take(600);
}
