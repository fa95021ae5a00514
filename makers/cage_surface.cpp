/*
 * Builds closed control cages as point and polygon lists, subdivides them with OpenSubdiv and
 * gathers the results into one indexed triangle mesh. A cage passes through refineCage to become a
 * surface of quads, which fitToBounds can rescale in place before SurfaceAssembly::add gives it
 * normals and texture coordinates. Both add overloads append to the same `result`, which take
 * moves out and simplifies if it is over budget. Fitting has to come before add, because add
 * copies the positions. The winding chosen in the cages decides which way the normals and
 * triangles face at the end.
 */
#include "cage_surface.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>
#include <tuple>

#include <meshoptimizer.h>
#include <opensubdiv/far/primvarRefiner.h>
#include <opensubdiv/far/topologyDescriptor.h>
#include <opensubdiv/far/topologyRefinerFactory.h>

namespace {

// The point type OpenSubdiv's primvar refiner interpolates.
struct CagePoint {
    glm::vec3 position{0};
    // The refiner clears a destination point and then accumulates weighted source points into it,
    // so these two calls are the interface it needs.
    void Clear() { position = glm::vec3(0); }
    void AddWithWeight(const CagePoint& source, float weight) { position += weight * source.position; }
};

// The corner order is stored as passed, so callers must list a to d counter-clockwise as seen from
// outside.
void addQuad(PolygonCage& cage, int a, int b, int c, int d) {
    cage.faces.push_back({a, b, c, d});
}

// A unit vector across `direction`, as close to `side` as it can be.
glm::vec3 across(const glm::vec3& direction, const glm::vec3& side) {
    // Subtracting the part of `side` that runs along `direction` is exact only for a unit
    // `direction`: with (0, 1, 0) and side (1, 1, 0) the dot product is 1, which leaves (1, 0, 0).
    return glm::normalize(side - glm::dot(side, direction) * direction);
}

}  // namespace

PolygonCage boxCage(const glm::vec3& min, const glm::vec3& max, const glm::ivec3& segments) {
    PolygonCage cage;
    // Divisions below 1 are raised to 1, which also keeps the division by n in pointAt defined.
    const glm::ivec3 n = glm::max(segments, glm::ivec3(1));
    // Points of the box's surface only, found through a grid index; inner grid points stay unused (-1).
    std::vector<int> index((n.x + 1) * (n.y + 1) * (n.z + 1), -1);
    // Makes a grid point on the first request and returns the same index from then on, so faces
    // that meet at an edge or corner share their points and the cage closes without seams. A box
    // of one division per axis gets 8 points, not 24.
    auto pointAt = [&](int i, int j, int k) {
        // x runs fastest, then y, then z: for n = (2, 1, 1), grid point (1, 1, 0) has slot (0 * 2
        // + 1) * 3 + 1 = 4.
        int& slot = index[(k * (n.y + 1) + j) * (n.x + 1) + i];
        if (slot < 0) {
            slot = static_cast<int>(cage.points.size());
            cage.points.push_back(min + (max - min) * glm::vec3(glm::ivec3(i, j, k)) / glm::vec3(n));
        }
        return slot;
    };
    // The two z sides. Seen from outside, x runs the opposite way on the far side, so the second
    // quad starts at i + 1 to stay counter-clockwise.
    for (int j = 0; j < n.y; ++j) {
        for (int i = 0; i < n.x; ++i) {
            addQuad(cage, pointAt(i, j, n.z), pointAt(i + 1, j, n.z), pointAt(i + 1, j + 1, n.z),
                    pointAt(i, j + 1, n.z));
            addQuad(cage, pointAt(i + 1, j, 0), pointAt(i, j, 0), pointAt(i, j + 1, 0),
                    pointAt(i + 1, j + 1, 0));
        }
    }
    // The two x sides follow the same rule with k and k + 1 exchanged between them; their rim
    // points already exist from the z sides and are reused.
    for (int k = 0; k < n.z; ++k) {
        for (int j = 0; j < n.y; ++j) {
            addQuad(cage, pointAt(n.x, j, k + 1), pointAt(n.x, j, k), pointAt(n.x, j + 1, k),
                    pointAt(n.x, j + 1, k + 1));
            addQuad(cage, pointAt(0, j, k), pointAt(0, j, k + 1), pointAt(0, j + 1, k + 1),
                    pointAt(0, j + 1, k));
        }
    }
    for (int k = 0; k < n.z; ++k) {
        for (int i = 0; i < n.x; ++i) {
            addQuad(cage, pointAt(i, n.y, k + 1), pointAt(i + 1, n.y, k + 1), pointAt(i + 1, n.y, k),
                    pointAt(i, n.y, k));
            addQuad(cage, pointAt(i, 0, k), pointAt(i + 1, 0, k), pointAt(i + 1, 0, k + 1),
                    pointAt(i, 0, k + 1));
        }
    }
    return cage;
}

// Section s owns points 4s to 4s + 3, and the side quads and caps below rely on that numbering.
PolygonCage tubeCage(std::span<const TubeSection> sections, const glm::vec3& side) {
    if (sections.size() < 2) {
        throw std::invalid_argument("a tube needs two sections");
    }
    PolygonCage cage;
    const int count = static_cast<int>(sections.size());
    for (int s = 0; s < count; ++s) {
        // Each section stands across the tube's mean direction there, so a bend keeps its thickness.
        const glm::vec3 before = sections[std::max(s - 1, 0)].centre;
        // At either end the clamped neighbour is the section itself, so the end sections follow
        // the one segment they touch. With centres at heights 0, 1 and 3, the middle section uses
        // the direction from 0 to 3.
        const glm::vec3 after = sections[std::min(s + 1, count - 1)].centre;
        // The two centres used here must differ, or there is no direction to normalize.
        const glm::vec3 direction = glm::normalize(after - before);
        const glm::vec3 first = across(direction, side);
        const glm::vec3 second = glm::cross(direction, first);
        const glm::vec2 half = sections[s].halfSize;
        const glm::vec3 c = sections[s].centre;
        // The four corners go counter-clockwise about the tube's direction, because `first`,
        // `second` and `direction` form a right-handed frame. Changing this order would turn the
        // faces inside out.
        cage.points.push_back(c + half.x * first + half.y * second);
        cage.points.push_back(c - half.x * first + half.y * second);
        cage.points.push_back(c - half.x * first - half.y * second);
        cage.points.push_back(c + half.x * first - half.y * second);
    }
    for (int s = 0; s + 1 < count; ++s) {
        for (int i = 0; i < 4; ++i) {
            // Corner 3 joins back to corner 0: for s = 0 and i = 3 the quad is 3, 0, 4, 7.
            const int a = s * 4 + i;
            const int b = s * 4 + (i + 1) % 4;
            addQuad(cage, a, b, b + 4, a + 4);
        }
    }
    // The start cap faces against the tube's direction, so its corners are listed backwards; the
    // end cap keeps the section's order.
    addQuad(cage, 3, 2, 1, 0);
    const int last = (count - 1) * 4;
    addQuad(cage, last, last + 1, last + 2, last + 3);
    return cage;
}

PolygonCage latheCage(std::span<const glm::vec2> profile, int segments) {
    PolygonCage cage;
    const int rings = static_cast<int>(profile.size());
    for (const glm::vec2& point : profile) {
        for (int s = 0; s < segments; ++s) {
            const float angle = 6.2831853f * static_cast<float>(s) / static_cast<float>(segments);
            // The minus sign makes a growing angle turn counter-clockwise about +y, which the
            // quads below need to face outwards on a rising profile.
            cage.points.push_back({point.x * std::cos(angle), point.y, -point.x * std::sin(angle)});
        }
    }
    for (int r = 0; r + 1 < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            // The last segment returns to the ring's first point instead of a duplicate, so the
            // surface has no seam: with 8 segments, s = 7 gives next = 0.
            const int next = (s + 1) % segments;
            addQuad(cage, r * segments + s, r * segments + next, (r + 1) * segments + next,
                    (r + 1) * segments + s);
        }
    }
    std::vector<int> first;
    std::vector<int> last;
    for (int s = 0; s < segments; ++s) {
        // The two caps face opposite ways, so the first runs backwards, 7 down to 0 for 8
        // segments, and the last runs forwards.
        first.push_back(segments - 1 - s);
        last.push_back((rings - 1) * segments + s);
    }
    cage.faces.push_back(first);
    cage.faces.push_back(last);
    return cage;
}

RefinedSurface refineCage(const PolygonCage& cage, int levels) {
    using namespace OpenSubdiv;
    // OpenSubdiv takes flat arrays: one size per face, and the corner indices of the faces one
    // after another in the same order.
    std::vector<int> faceSizes;
    std::vector<Far::Index> faceIndices;
    for (const std::vector<int>& face : cage.faces) {
        faceSizes.push_back(static_cast<int>(face.size()));
        faceIndices.insert(faceIndices.end(), face.begin(), face.end());
    }
    std::vector<Far::Index> creasePairs;
    std::vector<float> creaseWeights;
    for (const PolygonCage::Crease& crease : cage.creases) {
        creasePairs.push_back(crease.from);
        creasePairs.push_back(crease.to);
        creaseWeights.push_back(crease.sharpness);
    }
    // The descriptor only borrows pointers to these vectors, so they must stay alive and unresized
    // until Create has read them.
    Far::TopologyDescriptor descriptor;
    descriptor.numVertices = static_cast<int>(cage.points.size());
    descriptor.numFaces = static_cast<int>(faceSizes.size());
    descriptor.numVertsPerFace = faceSizes.data();
    descriptor.vertIndicesPerFace = faceIndices.data();
    descriptor.numCreases = static_cast<int>(creaseWeights.size());
    descriptor.creaseVertexIndexPairs = creasePairs.data();
    descriptor.creaseWeights = creaseWeights.data();

    Sdc::Options options;
    // Keeps open borders and their corners sharp. It has no effect on the cages made above, which
    // are closed.
    options.SetVtxBoundaryInterpolation(Sdc::Options::VTX_BOUNDARY_EDGE_AND_CORNER);
    using Factory = Far::TopologyRefinerFactory<Far::TopologyDescriptor>;
    std::unique_ptr<Far::TopologyRefiner> refiner(
        Factory::Create(descriptor, Factory::Options(Sdc::SCHEME_CATMARK, options)));
    if (!refiner) {
        throw std::runtime_error("cage topology rejected");
    }
    // The first Catmull-Clark step turns an n-sided face into n quads, so an 8-sided lathe cap
    // becomes 8 quads. At least one step is needed for the four corners read per face at the end.
    levels = std::max(levels, 1);
    Far::TopologyRefiner::UniformOptions uniform(levels);
    // The limit step needs the last level's whole topology, not only its faces.
    uniform.fullTopologyInLastLevel = true;
    refiner->RefineUniform(uniform);

    // One buffer holds the points of the levels back to back, with the cage's own points first as
    // level 0.
    std::vector<CagePoint> points(refiner->GetNumVerticesTotal());
    for (std::size_t i = 0; i < cage.points.size(); ++i) {
        points[i].position = cage.points[i];
    }
    Far::PrimvarRefiner primvar(*refiner);
    CagePoint* source = points.data();
    // Each level is computed from the one before it and written directly behind it. For a cube
    // cage, level 0 has 8 points and level 1 has 8 + 12 + 6 = 26, so level 1 starts at 8 and level
    // 2 at 34.
    for (int level = 1; level <= levels; ++level) {
        CagePoint* destination = source + refiner->GetLevel(level - 1).GetNumVertices();
        primvar.Interpolate(level, source, destination);
        source = destination;
    }
    const Far::TopologyLevel& finest = refiner->GetLevel(levels);
    std::vector<CagePoint> limit(finest.GetNumVertices());
    CagePoint* limitPoints = limit.data();
    // `source` now points at the finest level. A limit point mixes its neighbours, so the results
    // go to a separate array rather than over points still to be read.
    primvar.Limit(source, limitPoints);

    RefinedSurface surface;
    // The limit points keep the finest level's numbering, so its face corners index surface.points
    // directly.
    for (const CagePoint& point : limit) {
        surface.points.push_back(point.position);
    }
    for (int face = 0; face < finest.GetNumFaces(); ++face) {
        const Far::ConstIndexArray corners = finest.GetFaceVertices(face);
        surface.quads.push_back({corners[0], corners[1], corners[2], corners[3]});
    }
    return surface;
}

void fitToBounds(RefinedSurface& surface, const glm::vec3& min, const glm::vec3& max) {
    // Starting from the infinities lets the first point set both bounds; an empty surface passes
    // through unchanged.
    glm::vec3 low(INFINITY);
    glm::vec3 high(-INFINITY);
    for (const glm::vec3& point : surface.points) {
        low = glm::min(low, point);
        high = glm::max(high, point);
    }
    for (glm::vec3& point : surface.points) {
        // Each axis is scaled on its own, so proportions can change: x from -0.8 to 0.8 fitted to
        // 0 to 4 moves 0 to 2. The surface needs some extent on every axis, since that extent is
        // the divisor.
        point = min + (point - low) / (high - low) * (max - min);
    }
}

// Works in two passes, because a corner's normal depends on the faces around its point: the first
// collects face normals and neighbours, the second emits vertices and triangles.
void SurfaceAssembly::add(const RefinedSurface& surface, const glm::vec3& uvOrigin, float uvPerUnit) {
    // Face normals (area weighted, from both diagonals) and, per point, the faces around it.
    std::vector<glm::vec3> faceNormals;
    std::vector<std::vector<int>> facesOfPoint(surface.points.size());
    for (std::size_t f = 0; f < surface.quads.size(); ++f) {
        const std::array<int, 4>& q = surface.quads[f];
        const glm::vec3 n = glm::cross(surface.points[q[2]] - surface.points[q[0]],
                                       surface.points[q[3]] - surface.points[q[1]]);
        faceNormals.push_back(n);
        for (int corner : q) {
            facesOfPoint[corner].push_back(static_cast<int>(f));
        }
    }
    // A larger cosine means a smaller angle. The default of 0.8 radians gives about 0.70, so faces
    // at a right angle, with cosine 0, stay split.
    const float cosSmooth = std::cos(smoothAngle);
    // One vertex per point, normal and projection axis: corners that agree on all three share it.
    std::map<std::tuple<int, int, float, float, float>, unsigned> shared;
    auto vertexOf = [&](int point, int face) {
        const glm::vec3 own = glm::normalize(faceNormals[face]);
        glm::vec3 sum(0);
        for (int other : facesOfPoint[point]) {
            if (glm::dot(glm::normalize(faceNormals[other]), own) >= cosSmooth) {
                // The unnormalized normal is added, so larger faces pull the result further
                // towards themselves.
                sum += faceNormals[other];
            }
        }
        const glm::vec3 normal = glm::normalize(sum);
        const glm::vec3 magnitude = glm::abs(own);
        // The axis comes from the face's own normal, not the smoothed one, so the four corners of
        // a quad are projected the same way. Ties prefer x, then y.
        const int axis = magnitude.x >= magnitude.y && magnitude.x >= magnitude.z ? 0
                         : magnitude.y >= magnitude.z                             ? 1
                                                                                  : 2;
        // Exact float comparison works here because neighbours are summed in a fixed order:
        // corners that accept the same faces get identical bits. The map lasts for one call, so
        // separately added surfaces share no vertices.
        const auto key = std::make_tuple(point, axis, normal.x, normal.y, normal.z);
        const auto found = shared.find(key);
        if (found != shared.end()) {
            return found->second;
        }
        const glm::vec3 p = (surface.points[point] - uvOrigin) * uvPerUnit;
        // Projected the way MeshBuilder maps a box's faces (v up the sides), so the texture reads upright and
        // unmirrored on every face it is seen from.
        glm::vec2 uv;
        switch (axis) {
            case 0:
                uv = {own.x > 0 ? -p.z : p.z, p.y};
                break;
            case 1:
                uv = {p.x, own.y > 0 ? -p.z : p.z};
                break;
            default:
                uv = {own.z > 0 ? p.x : -p.x, p.y};
                break;
        }
        // `result` may already hold earlier parts, so this index counts from the start of the
        // whole mesh. The three arrays must grow together.
        const unsigned index = static_cast<unsigned>(result.positions.size());
        result.positions.push_back(surface.points[point]);
        result.normals.push_back(normal);
        result.uvs.push_back(uv);
        shared.emplace(key, index);
        return index;
    };
    for (std::size_t f = 0; f < surface.quads.size(); ++f) {
        const std::array<int, 4>& q = surface.quads[f];
        unsigned v[4];
        for (int i = 0; i < 4; ++i) {
            v[i] = vertexOf(q[i], static_cast<int>(f));
        }
        // Split along the shorter diagonal, which follows the surface's curve more closely.
        const float d02 = glm::length(result.positions[v[2]] - result.positions[v[0]]);
        const float d13 = glm::length(result.positions[v[3]] - result.positions[v[1]]);
        // Both splits keep the quad's winding, and equal diagonals take the first.
        if (d02 <= d13) {
            result.indices.insert(result.indices.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
        } else {
            result.indices.insert(result.indices.end(), {v[0], v[1], v[3], v[1], v[2], v[3]});
        }
    }
}

void SurfaceAssembly::add(const MeshDescription& mesh) {
    // Must be read before the insertions: a mesh added behind 100 existing vertices has its index
    // 0 become 100.
    const unsigned base = static_cast<unsigned>(result.positions.size());
    result.positions.insert(result.positions.end(), mesh.positions.begin(), mesh.positions.end());
    result.normals.insert(result.normals.end(), mesh.normals.begin(), mesh.normals.end());
    result.uvs.insert(result.uvs.end(), mesh.uvs.begin(), mesh.uvs.end());
    for (unsigned index : mesh.indices) {
        result.indices.push_back(base + index);
    }
}

MeshDescription SurfaceAssembly::take(std::size_t triangleBudget) {
    MeshDescription mesh = std::move(result);
    // Leaves the assembly empty, ready to gather another mesh.
    result = {};
    if (mesh.indices.size() <= triangleBudget * 3) {
        return mesh;
    }
    // meshoptimizer keeps the surviving vertices where they were, so the normals and the texture
    // coordinates stay valid; a tighter error first, a looser one only if the budget needs it.
    std::vector<unsigned> simplified(mesh.indices.size());
    // Each attempt starts again from the full mesh, so errors do not add up. The limits are
    // relative to the mesh's extent: 0.01 is one percent of it.
    for (float error : {0.002f, 0.01f, 0.05f}) {
        const std::size_t count = meshopt_simplify(
            simplified.data(), mesh.indices.data(), mesh.indices.size(), &mesh.positions[0].x,
            mesh.positions.size(), sizeof(glm::vec3), triangleBudget * 3, error, 0, nullptr);
        // The count can stay above the target when the error limit stops the simplifier first;
        // then the next limit is tried.
        if (count <= triangleBudget * 3) {
            simplified.resize(count);
            break;
        }
    }
    // `simplified` keeps its full size unless an attempt succeeded, so its size alone shows that
    // all three failed.
    if (simplified.size() > triangleBudget * 3) {
        throw std::runtime_error("mesh does not simplify to its triangle budget");
    }
    // Drop the vertices no triangle uses any more, keeping the rest in order.
    std::vector<unsigned> remap(mesh.positions.size(), ~0u);
    MeshDescription compact;
    for (unsigned& index : simplified) {
        // ~0u marks a vertex not copied yet. New numbers follow first use by the triangles:
        // indices 7, 2, 7 become 0, 1, 0.
        if (remap[index] == ~0u) {
            remap[index] = static_cast<unsigned>(compact.positions.size());
            compact.positions.push_back(mesh.positions[index]);
            compact.normals.push_back(mesh.normals[index]);
            compact.uvs.push_back(mesh.uvs[index]);
        }
        index = remap[index];
    }
    compact.indices = std::move(simplified);
    return compact;
}
