// Smooth solids turned about the y axis through rings of rounded outlines: the burger box halves, the buns,
// the patty, the cheese slice and the toilet's parts are all stacks of such rings.
//
// Each ring is a superellipse in the xz plane (an ellipse, a squarish box with rounded corners, or an egg
// longer to the front than to the back) at one height; consecutive rings are joined by quads, so a solid is
// its list of rings from one pole to the other (or, for a ring-shaped solid, round a closed loop). Normals
// are area-weighted over the neighbouring faces, smooth everywhere except along rings marked as creases; a
// ring whose outline has no size is a point on the axis, closed by a fan. What it does not do: holes through
// the side, or anything that is not one grid of rings by segments.
//
// Faces wind counter-clockwise seen from outside when the material lies on the left of the profile as it is
// walked in the (distance from the axis, height) plane: up the outer wall, inwards over a top face, down an
// inner wall. Use: fill the rings, call addLathe once per part of the model; every call appends to the same
// mesh.
#pragma once

#include <functional>
#include <span>

#include <glm/glm.hpp>

#include "mesh_builder.h"
#include "model_writer.h"

// A closed curve about (0, centreZ) in the xz plane: |x / halfWidth|^e + |dz / depth|^e = 1, where depth is
// `front` for dz > 0 and `back` behind. Exponent 2 is an ellipse; larger exponents square it off.
struct Outline {
    float halfWidth = 0.0f;
    float front = 0.0f;
    float back = 0.0f;
    float centreZ = 0.0f;
    float exponent = 2.0f;

    static Outline circle(float radius, float centreZ = 0.0f) {
        return {radius, radius, radius, centreZ, 2.0f};
    }

    // The same shape drawn `distance` further in on every side (never below zero size).
    Outline inset(float distance) const;

    // The point at `angle` (0 is +x, growing towards +z), as (x, z).
    glm::vec2 point(float angle) const;
};

struct LatheRing {
    Outline outline;  // no size: a point on the axis
    float y = 0.0f;
    bool crease = false;  // a sharp edge runs along this ring
};

struct LatheSettings {
    int segments = 24;
    // The last ring joins the first: a solid shaped like a ring, with no point on the axis.
    bool closed = false;
    // Applied to the ring points before the normals are found (bends, lumps).
    std::function<glm::vec3(const glm::vec3&)> deform;
    // The texture coordinate of a point of band `band` (between rings band and band + 1), given also how far
    // round (0 to 1) and how far along the rings (0 to 1) it lies; by default (around, along).
    std::function<glm::vec2(const glm::vec3& position, int band, float around, float along)> uv;
};

// Appends the solid of `rings` to `mesh`, welding its own vertices that agree in position, normal and uv.
void addLathe(MeshDescription& mesh, std::span<const LatheRing> rings, const LatheSettings& settings = {});

// A ring of no size: the solid closes on its axis at height y, the axis passing through (0, centreZ).
inline LatheRing axisAt(float y, float centreZ) {
    return {Outline{0.0f, 0.0f, 0.0f, centreZ, 2.0f}, y, false};
}

// The solid of `rings` as a mesh of its own.
inline MeshDescription lathe(std::span<const LatheRing> rings, const LatheSettings& settings) {
    MeshDescription mesh;
    addLathe(mesh, rings, settings);
    return mesh;
}

// The file's texture coordinate for a point of `rect` (a texture region, in the coordinates the GL samples)
// at `fraction` across it, for a lathe's uv function: kept a few texels inside, so that DXT blocks and
// filtering never reach the neighbouring region of the atlas. The loader hands the GL 1 - v of a file's v,
// so the file stores 1 - v.
inline glm::vec2 latheUvInRect(const UvRect& rect, glm::vec2 fraction) {
    constexpr float margin = 0.002f;
    const glm::vec2 lo = rect.min + margin;
    const glm::vec2 hi = rect.max - margin;
    const glm::vec2 sampled = lo + glm::clamp(fraction, 0.0f, 1.0f) * (hi - lo);
    return {sampled.x, 1.0f - sampled.y};
}
