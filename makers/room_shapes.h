// The surfaces the room's models are made of: flat patches tiled with one atlas rectangle, boxes with
// rounded edges, and solids turned about an axis from a profile.
//
// What it is for: building meshes whose texture coordinates stay inside the rectangles of a scene's
// NAME_texture_regions.h at an even texel density. A surface larger than its rectangle is cut into cells,
// each mapping a part of the rectangle, so the picture repeats across the surface without the coordinates
// ever leaving the rectangle. What it does not do: simplification or vertex sharing (the model loader joins
// identical vertices on import).
//
// Texture coordinates are given and kept in the layout's convention (v = 0 the top of the picture as
// painted) while a mesh is built; finishMesh turns them into the model writer's convention (v upwards), once,
// at the end. Normals are computed from the shapes themselves: smooth across a curved surface, one per face
// where a flat face meets another at an edge.
//
// Use: build into a MeshDescription with the add functions, then return finishMesh(mesh).
#pragma once

#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "mesh_builder.h"
#include "model_writer.h"

namespace roomshapes {

// Half a texel of the show's 2048-wide images: coordinates stay this far inside their rectangle so that the
// linear filter never reaches into a neighbouring region of the atlas.
inline constexpr float rectInset = 0.5f / 2048.0f;

// How a surface samples its rectangle: `density` texture units per model unit, the same along u and v so
// nothing stretches. A surface longer than rect's width / density (or height / density) is cut into cells.
struct Texturing {
    UvRect rect;
    float density = 1.0f;
};

// A flat rectangle of a surface: points origin + s uAxis + t vAxis for s in [from.x, to.x] and t in [from.y,
// to.y]. Texture u grows with s and v with t (so vAxis points down the picture); cells start at s = 0 and
// t = 0, so pieces of one wall cut from the same origin continue its pattern. The face looks along `normal`.
struct Patch {
    glm::vec3 origin{0.0f};
    glm::vec3 uAxis{1, 0, 0};
    glm::vec3 vAxis{0, -1, 0};
    glm::vec3 normal{0, 0, 1};
    glm::vec2 from{0.0f};
    glm::vec2 to{1.0f};
};

// Moves a point of a flat patch (with the patch's normal) onto the real surface; the default leaves it flat.
using Shaping = std::function<void(glm::vec3& position, glm::vec3& normal)>;

// Adds the patch as quads cut at every cell border and at `extraCuts` (s values, t values), each shaped.
void addPatch(MeshDescription& mesh, const Patch& patch, const Texturing& texturing,
              const Shaping& shaping = {}, const std::vector<float>& extraCutsU = {},
              const std::vector<float>& extraCutsV = {});

// A box with its edges and corners rounded to `radius`, in `bands` steps per rounded edge on each face.
struct RoundedBox {
    glm::vec3 min{-1.0f};
    glm::vec3 max{1.0f};
    float radius = 0.1f;
    int bands = 1;
};

// The faces of a box, as bits of a mask of faces to leave out (hidden against a floor, a wall, another part).
enum BoxFace : unsigned {
    faceRight = 1,
    faceLeft = 2,
    faceTop = 4,
    faceBottom = 8,
    faceFront = 16,
    faceBack = 32
};

// Chooses the texturing of one face of a box from its size (its longer side first) and which face it is;
// u runs along the face's longer side.
using FaceTexturing = std::function<Texturing(BoxFace face, glm::vec2 size)>;

// Adds the box, through `transform`, without the faces in `skipFaces`; the edges along a face left out stay
// square, since that face rests flat against something.
void addRoundedBox(MeshDescription& mesh, const RoundedBox& box, const FaceTexturing& texturing,
                   unsigned skipFaces = 0, const glm::mat4& transform = glm::mat4(1.0f));

// One smooth run of a turned profile: points (distance from the axis, height) in order along the surface,
// with the solid's outside on the right hand of the direction of travel (up the outside, inwards across a
// top, down an inside wall). Normals are smooth along the run; two runs meet at a sharp edge. Texture v runs
// from vFrom at the first point to vTo at the last, spread by length along the profile; u runs once around
// from uFrom to uTo, its middle facing +z and growing towards +x. `crimp` moves every other column of points
// out and in by that fraction of the radius (the pleats of a crown cap).
struct ProfileRun {
    std::vector<glm::vec2> points;
    float vFrom = 0.0f;
    float vTo = 1.0f;
    float uFrom = 0.0f;
    float uTo = 1.0f;
    float crimp = 0.0f;
};

// Turns the run about the y axis through `base` in `segments` columns, through `transform`.
void addLathe(MeshDescription& mesh, const glm::vec3& base, const ProfileRun& run, int segments,
              const glm::mat4& transform = glm::mat4(1.0f));

// Appends `part` to `mesh` moved by `transform`, keeping every face wound towards its normals.
void appendTransformed(MeshDescription& mesh, const MeshDescription& part, const glm::mat4& transform);

// Texture coordinates inside `rect`, shrunk by rectInset on every side, at fraction `at` (0 to 1) of it.
glm::vec2 insideRect(const UvRect& rect, glm::vec2 at);

// The mesh with its texture coordinates turned into the model writer's convention.
MeshDescription finishMesh(MeshDescription mesh);

}  // namespace roomshapes
