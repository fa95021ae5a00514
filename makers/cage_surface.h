// Smooth, rounded shapes for the show's toy-like models: a coarse control cage (a box, a bent tube, a
// turned profile) is refined into a Catmull-Clark subdivision surface with OpenSubdiv and pushed to its limit
// surface, then several such surfaces are gathered into one triangle mesh with normals and texture
// coordinates.
//
// It does not place texture atlases (texture coordinates are one box projection at a fixed density, offset
// per part so a panel starts at a stitched border) and knows nothing of any scene.
//
// Use: make cages (boxCage, tubeCage, latheCage), optionally crease some of their edges, refine each with
// refineCage, fit the result to its bounds, add it to a SurfaceAssembly, and finally take the mesh. Every
// step is a pure function of its inputs, so the same cages give the same mesh to the bit.
#pragma once

#include <array>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "model_writer.h"

// A polygon cage: faces of any size (quads for all the makers below, with n-gon caps from latheCage), wound
// counter-clockwise seen from outside. Creased edges keep their sharpness for that many refinement levels
// (a large value makes a hard edge, 1 to 3 a tighter rounding).
struct PolygonCage {
    std::vector<glm::vec3> points;
    std::vector<std::vector<int>> faces;
    struct Crease {
        int from;
        int to;
        float sharpness;
    };
    std::vector<Crease> creases;
};

// The refined surface: points on the limit surface and the quads between them.
struct RefinedSurface {
    std::vector<glm::vec3> points;
    std::vector<std::array<int, 4>> quads;
};

// A box from `min` to `max` with `segments` divisions along x, y and z (each at least 1).
PolygonCage boxCage(const glm::vec3& min, const glm::vec3& max, const glm::ivec3& segments = {1, 1, 1});

// One cross-section of a tube: its centre, the half sizes across it, and which way its first half size runs
// (the second runs along the cross product of the tube's direction and `side`).
struct TubeSection {
    glm::vec3 centre;
    glm::vec2 halfSize;
};

// A tube of square sections through `sections` (at least two), closed at both ends; `side` (not along the
// tube) orients the sections' first half size.
PolygonCage tubeCage(std::span<const TubeSection> sections, const glm::vec3& side);

// A closed solid of revolution about the y axis, `segments` around: `profile` is (radius, height) pairs from
// one end to the other, walked with the outside on its right (up an outer wall, down an inner one); each end
// is closed by an n-gon cap, so neither end may lie on the axis.
PolygonCage latheCage(std::span<const glm::vec2> profile, int segments);

// Creases every edge of `cage` whose two points both satisfy `pick`.
template <typename Pick>
void creaseEdges(PolygonCage& cage, float sharpness, Pick pick) {
    for (const std::vector<int>& face : cage.faces) {
        for (std::size_t i = 0; i < face.size(); ++i) {
            const int a = face[i];
            const int b = face[(i + 1) % face.size()];
            // Each inner edge is met twice, once from each side; keep it once.
            if (a < b && pick(cage.points[a]) && pick(cage.points[b])) {
                cage.creases.push_back({a, b, sharpness});
            }
        }
    }
}

// Refines `cage` `levels` times (at least 1) and moves every point to the limit surface.
RefinedSurface refineCage(const PolygonCage& cage, int levels);

// Stretches `surface` so that its bounds become exactly `min` to `max`: the way a part is sized after the
// subdivision has rounded it in from its cage.
void fitToBounds(RefinedSurface& surface, const glm::vec3& min, const glm::vec3& max);

class SurfaceAssembly {
  public:
    // Normals are shared across an edge where the faces meet at less than this angle (radians), split
    // where they meet at more: smooth on curved surfaces, sharp at creased edges.
    explicit SurfaceAssembly(float smoothAngle = 0.8f) : smoothAngle(smoothAngle) {}

    // Adds a surface; its texture coordinates are the box projection of (point - uvOrigin) at
    // `uvPerUnit` repeats per model unit.
    void add(const RefinedSurface& surface, const glm::vec3& uvOrigin = glm::vec3(0),
             float uvPerUnit = 0.25f);

    // Adds an already built mesh (such as MeshBuilder's solids) as it is.
    void add(const MeshDescription& mesh);

    // The triangles added so far, reduced to at most `triangleBudget` triangles where that is needed.
    MeshDescription take(std::size_t triangleBudget);

  private:
    float smoothAngle;
    MeshDescription result;
};
