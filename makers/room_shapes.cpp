/*
 * Turns patches, rounded boxes and turned profiles into vertices and triangles appended to a mesh.
 * addRoundedBox hands each face to addPatch, which cuts it into quads and calls back a shaping
 * function that bends the face's borders. Boxes and turned solids are built in a local part in
 * their own axes, and appendTransformed then places that part in the caller's mesh. finishMesh
 * comes last, once, because the code before it works with v downwards.
 */
#include "room_shapes.h"

#include <algorithm>
#include <cmath>

namespace roomshapes {

namespace {

constexpr float pi = 3.14159265f;
// Cuts closer than this are one cut: no sliver quads where a band border meets a cell border.
constexpr float cutTolerance = 1e-4f;

// Grows the three arrays together, so one index names the same vertex in each. The normal may have
// any length except zero.
void addVertex(MeshDescription& mesh, const glm::vec3& position, const glm::vec3& normal,
               const glm::vec2& uv) {
    mesh.positions.push_back(position);
    mesh.normals.push_back(glm::normalize(normal));
    mesh.uvs.push_back(uv);
}

// The cut positions over [from, to]: both ends, every multiple of `cell` between them, and the extra cuts
// that fall inside.
std::vector<float> cutsOver(float from, float to, float cell, const std::vector<float>& extra) {
    std::vector<float> cuts{from, to};
    // Floor plus one gives the first multiple strictly beyond from, so an end is not listed twice:
    // 0 to 2.5 with a cell of 1 gives 0, 1, 2 and 2.5. The cell must be positive.
    for (float k = std::floor(from / cell) + 1.0f; k * cell < to; k += 1.0f) {
        cuts.push_back(k * cell);
    }
    for (float cut : extra) {
        if (cut > from && cut < to) {
            cuts.push_back(cut);
        }
    }
    std::sort(cuts.begin(), cuts.end());
    std::vector<float> kept;
    for (float cut : cuts) {
        if (kept.empty() || cut - kept.back() > cutTolerance) {
            kept.push_back(cut);
        } else {
            // Of two merged cuts the larger stays, so the last cut is exactly to and the patch
            // keeps its full extent.
            kept.back() = std::max(kept.back(), cut);
        }
    }
    return kept;
}

}  // namespace

void appendTransformed(MeshDescription& mesh, const MeshDescription& part, const glm::mat4& transform) {
    // The inverse transpose keeps normals perpendicular to the surface under uneven scaling; the
    // transform must be invertible.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
    // A mirroring transform would turn each triangle to face backwards; swapping two corners below
    // restores the winding.
    const bool mirrors = glm::determinant(glm::mat3(transform)) < 0.0f;
    const auto first = static_cast<unsigned>(mesh.positions.size());
    for (std::size_t i = 0; i < part.positions.size(); ++i) {
        addVertex(mesh, glm::vec3(transform * glm::vec4(part.positions[i], 1.0f)),
                  normalMatrix * part.normals[i], part.uvs[i]);
    }
    for (std::size_t i = 0; i < part.indices.size(); i += 3) {
        const unsigned a = part.indices[i] + first;
        const unsigned b = part.indices[i + 1] + first;
        const unsigned c = part.indices[i + 2] + first;
        if (mirrors) {
            mesh.indices.insert(mesh.indices.end(), {a, c, b});
        } else {
            mesh.indices.insert(mesh.indices.end(), {a, b, c});
        }
    }
}

glm::vec2 insideRect(const UvRect& rect, glm::vec2 at) {
    const glm::vec2 inset(rectInset);
    return rect.min + inset + at * (rect.max - rect.min - 2.0f * inset);
}

void addPatch(MeshDescription& mesh, const Patch& patch, const Texturing& texturing, const Shaping& shaping,
              const std::vector<float>& extraCutsU, const std::vector<float>& extraCutsV) {
    // The piece of surface that shows the rectangle once: a rectangle 0.5 wide at density 0.25
    // covers 2 units.
    const glm::vec2 cell = (texturing.rect.max - texturing.rect.min) / texturing.density;
    const std::vector<float> cutsU = cutsOver(patch.from.x, patch.to.x, cell.x, extraCutsU);
    const std::vector<float> cutsV = cutsOver(patch.from.y, patch.to.y, cell.y, extraCutsV);
    // The corners in (s, t) order run counter-clockwise seen from the side uAxis × vAxis points to.
    const bool reversed = glm::dot(glm::cross(patch.uAxis, patch.vAxis), patch.normal) < 0.0f;
    for (std::size_t j = 0; j + 1 < cutsV.size(); ++j) {
        for (std::size_t i = 0; i + 1 < cutsU.size(); ++i) {
            // The cell is found from the quad's midpoint, since a corner on a border could round
            // into the neighbouring cell.
            const glm::vec2 low{cutsU[i], cutsV[j]};
            const glm::vec2 high{cutsU[i + 1], cutsV[j + 1]};
            // Every quad lies inside one cell; its coordinates count from that cell's corner.
            const glm::vec2 cellCorner = glm::floor((low + high) * 0.5f / cell) * cell;
            const glm::vec2 corners[4] = {low, {high.x, low.y}, high, {low.x, high.y}};
            // Quads share no vertices: where two cells meet, one point needs the rectangle's far
            // edge for one quad and its near edge for the other.
            const auto first = static_cast<unsigned>(mesh.positions.size());
            for (const glm::vec2& corner : corners) {
                glm::vec3 position = patch.origin + corner.x * patch.uAxis + corner.y * patch.vAxis;
                glm::vec3 normal = patch.normal;
                if (shaping) {
                    shaping(position, normal);
                }
                // Merged cuts and rounding can leave a corner slightly past its cell, hence the
                // clamp.
                const glm::vec2 at = glm::clamp((corner - cellCorner) / cell, 0.0f, 1.0f);
                addVertex(mesh, position, normal, insideRect(texturing.rect, at));
            }
            // The default patch has uAxis × vAxis = (0, 0, -1) against a normal of (0, 0, 1), so
            // it takes this branch.
            if (reversed) {
                mesh.indices.insert(mesh.indices.end(),
                                    {first, first + 2, first + 1, first, first + 3, first + 2});
            } else {
                mesh.indices.insert(mesh.indices.end(),
                                    {first, first + 1, first + 2, first, first + 2, first + 3});
            }
        }
    }
}

void addRoundedBox(MeshDescription& mesh, const RoundedBox& box, const FaceTexturing& texturing,
                   unsigned skipFaces, const glm::mat4& transform) {
    const glm::vec3 centre = (box.min + box.max) * 0.5f;
    const glm::vec3 half = (box.max - box.min) * 0.5f;
    // A radius beyond the smallest half size would turn the inner box inside out.
    const float radius = std::min({box.radius, half.x, half.y, half.z});
    // A face left out is hidden against something flat, so the box stays square up to it.
    glm::vec3 innerMin = box.min + radius;
    glm::vec3 innerMax = box.max - radius;
    const unsigned lowFaces[3] = {faceLeft, faceBottom, faceBack};
    const unsigned highFaces[3] = {faceRight, faceTop, faceFront};
    for (int axis = 0; axis < 3; ++axis) {
        if (skipFaces & lowFaces[axis]) {
            innerMin[axis] = box.min[axis];
        }
        if (skipFaces & highFaces[axis]) {
            innerMax[axis] = box.max[axis];
        }
    }
    // Puts each point at distance radius from the inner box. With corners at ±1 and radius 0.1,
    // the corner (1, 1, 1) has the inner point (0.9, 0.9, 0.9) and lands near (0.958, 0.958,
    // 0.958), while points over the flat middle of a face stay put. Faces that meet send their
    // common border to the same place and normal, so the edge closes smoothly.
    const Shaping round = [&](glm::vec3& position, glm::vec3& normal) {
        const glm::vec3 inner = glm::clamp(position, innerMin, innerMax);
        const glm::vec3 out = position - inner;
        // With a radius of zero there is no direction to push along, so the patch's own normal
        // stays.
        if (glm::length(out) > 1e-6f) {
            normal = glm::normalize(out);
            position = inner + radius * normal;
        }
    };
    const struct {
        BoxFace face;
        int axis;
        float sign;
    } faces[] = {{faceRight, 0, 1},   {faceLeft, 0, -1}, {faceTop, 1, 1},
                 {faceBottom, 1, -1}, {faceFront, 2, 1}, {faceBack, 2, -1}};
    // Built untransformed, because the rounding measures along the box's own axes.
    MeshDescription part;
    for (const auto& face : faces) {
        if (skipFaces & face.face) {
            continue;
        }
        glm::vec3 normal(0.0f);
        normal[face.axis] = face.sign;
        // u along the face's longer side, v down the face where it stands upright.
        int along = (face.axis + 1) % 3;
        int across = (face.axis + 2) % 3;
        if (half[across] > half[along]) {
            std::swap(along, across);
        }
        glm::vec3 uAxis(0.0f);
        uAxis[along] = 1.0f;
        glm::vec3 vAxis(0.0f);
        // On an upright face taller than it is wide, u takes the y axis and runs upwards, and v
        // runs sideways.
        vAxis[across] = across == 1 ? -1.0f : 1.0f;
        const glm::vec2 size{2.0f * half[along], 2.0f * half[across]};
        Patch patch;
        patch.normal = normal;
        patch.uAxis = uAxis;
        patch.vAxis = vAxis;
        patch.origin = centre + normal * half[face.axis] - uAxis * half[along] - vAxis * half[across];
        patch.from = {0.0f, 0.0f};
        patch.to = size;
        // Only vertices can bend, so both directions are cut across the rounded band at each end:
        // radius 0.1, 2 bands and a side of 2 give 0.05, 0.1, 1.9 and 1.95. cutsOver sorts them.
        std::vector<float> bandCuts[2];
        for (int k = 0; k < 2; ++k) {
            for (int step = 1; step <= box.bands; ++step) {
                const float inset = radius * float(step) / float(box.bands);
                bandCuts[k].push_back(inset);
                bandCuts[k].push_back(size[k] - inset);
            }
        }
        addPatch(part, patch, texturing(face.face, size), round, bandCuts[0], bandCuts[1]);
    }
    appendTransformed(mesh, part, transform);
}

// Finds a normal and a length along the run for each profile point, then lays a strip of faces
// between neighbouring points. The run needs at least two points, and neighbours must differ,
// since a zero-length step has no direction. A crimp needs an even number of segments, so that the
// first and last columns, which meet at the back, move the same way.
void addLathe(MeshDescription& mesh, const glm::vec3& base, const ProfileRun& run, int segments,
              const glm::mat4& transform) {
    const std::size_t count = run.points.size();
    std::vector<glm::vec2> segmentNormals;
    std::vector<float> lengths{0.0f};
    for (std::size_t j = 0; j + 1 < count; ++j) {
        const glm::vec2 d = run.points[j + 1] - run.points[j];
        // A quarter turn to the right of travel: straight up, (0, 1), gives (1, 0), away from the
        // axis.
        segmentNormals.push_back(glm::normalize(glm::vec2(d.y, -d.x)));
        lengths.push_back(lengths.back() + glm::length(d));
    }
    std::vector<glm::vec2> normals(count);
    for (std::size_t j = 0; j < count; ++j) {
        // An end point has one neighbouring segment, which then counts for both sides.
        const glm::vec2 before = segmentNormals[j == 0 ? 0 : j - 1];
        const glm::vec2 after = segmentNormals[j + 1 == count ? j - 1 : j];
        normals[j] = glm::normalize(before + after);
    }
    const auto vertex = [&](MeshDescription& part, std::size_t j, float column) {
        const float theta = -pi + 2.0f * pi * column / float(segments);
        const glm::vec3 radial{std::sin(theta), 0.0f, std::cos(theta)};
        // Columns fall on whole numbers; an apex between two of them is not crimped.
        const bool onColumn = column == std::floor(column);
        const float pleat = !onColumn ? 0.0f : (int(column) % 2 == 0 ? run.crimp : -run.crimp);
        const glm::vec2 point = run.points[j];
        const float u = run.uFrom + (run.uTo - run.uFrom) * column / float(segments);
        // Profile lengths 0, 1 and 4 with v from 0 to 1 give 0, 0.25 and 1.
        const float v = run.vFrom + (run.vTo - run.vFrom) * lengths[j] / lengths.back();
        addVertex(part, base + radial * point.x * (1.0f + pleat) + glm::vec3(0, point.y, 0),
                  radial * normals[j].x + glm::vec3(0, normals[j].y, 0), {u, v});
        return static_cast<unsigned>(part.positions.size() - 1);
    };
    MeshDescription part;
    for (std::size_t j = 0; j + 1 < count; ++j) {
        for (int i = 0; i < segments; ++i) {
            const float left = float(i);
            const float right = float(i + 1);
            // On the axis a quad shrinks to a triangle, which gets its own apex vertex halfway
            // between its columns, so the apex normal and u suit that triangle. The test is exact:
            // such a point must be given as 0.
            if (run.points[j].x == 0.0f) {
                const unsigned apex = vertex(part, j, left + 0.5f);
                part.indices.insert(part.indices.end(),
                                    {apex, vertex(part, j + 1, right), vertex(part, j + 1, left)});
            } else if (run.points[j + 1].x == 0.0f) {
                const unsigned a = vertex(part, j, left);
                const unsigned b = vertex(part, j, right);
                part.indices.insert(part.indices.end(), {a, b, vertex(part, j + 1, left + 0.5f)});
            } else {
                const unsigned a = vertex(part, j, left);
                const unsigned b = vertex(part, j, right);
                const unsigned c = vertex(part, j + 1, right);
                const unsigned d = vertex(part, j + 1, left);
                part.indices.insert(part.indices.end(), {a, b, c, a, c, d});
            }
        }
    }
    appendTransformed(mesh, part, transform);
}

// Appending more shapes to the result would mix both v directions in one mesh, and a second call
// would undo the first.
MeshDescription finishMesh(MeshDescription mesh) {
    for (glm::vec2& uv : mesh.uvs) {
        uv.y = 1.0f - uv.y;
    }
    return mesh;
}

}  // namespace roomshapes
