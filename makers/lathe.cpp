#include "lathe.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace {

constexpr float twoPi = 6.2831853f;

// |c|^(2/e) with the sign of c: the superellipse's coordinate for a circle's.
float squarish(float c, float exponent) {
    return std::copysign(std::pow(std::abs(c), 2.0f / exponent), c);
}

bool onAxis(const Outline& outline) {
    return outline.halfWidth <= 0.0f && outline.front <= 0.0f && outline.back <= 0.0f;
}

// Vertices are welded by their exact bytes: the grid computes every shared point once, so equal means equal.
using VertexKey = std::array<float, 8>;

}  // namespace

Outline Outline::inset(float distance) const {
    Outline smaller = *this;
    smaller.halfWidth = std::max(0.0f, halfWidth - distance);
    smaller.front = std::max(0.0f, front - distance);
    smaller.back = std::max(0.0f, back - distance);
    return smaller;
}

glm::vec2 Outline::point(float angle) const {
    const float c = squarish(std::cos(angle), exponent);
    const float s = squarish(std::sin(angle), exponent);
    return {halfWidth * c, centreZ + (s > 0.0f ? front : back) * s};
}

void addLathe(MeshDescription& mesh, std::span<const LatheRing> rings, const LatheSettings& settings) {
    const int ringCount = static_cast<int>(rings.size());
    const int segments = settings.segments;
    const int bandCount = settings.closed ? ringCount : ringCount - 1;

    // The grid of points, ring by ring; segment `segments` repeats segment 0 so the seam can carry its own
    // uv.
    std::vector<glm::vec3> grid(static_cast<std::size_t>(ringCount * segments));
    auto at = [&](int ring, int segment) -> glm::vec3& {
        return grid[static_cast<std::size_t>(ring * segments + (segment % segments + segments) % segments)];
    };
    for (int ring = 0; ring < ringCount; ++ring) {
        for (int segment = 0; segment < segments; ++segment) {
            const glm::vec2 xz = rings[static_cast<std::size_t>(ring)].outline.point(
                twoPi * static_cast<float>(segment) / static_cast<float>(segments));
            glm::vec3 p{xz.x, rings[static_cast<std::size_t>(ring)].y, xz.y};
            at(ring, segment) = settings.deform ? settings.deform(p) : p;
        }
    }

    // Each quad's normal, twice its area long, from its diagonals (a quad with one collapsed side still has
    // them).
    std::vector<glm::vec3> quadNormals(static_cast<std::size_t>(bandCount * segments));
    auto quadNormal = [&](int band, int segment) -> glm::vec3& {
        const int b = (band % bandCount + bandCount) % bandCount;
        return quadNormals[static_cast<std::size_t>(b * segments +
                                                    (segment % segments + segments) % segments)];
    };
    for (int band = 0; band < bandCount; ++band) {
        const int next = (band + 1) % ringCount;
        for (int segment = 0; segment < segments; ++segment) {
            const glm::vec3 rising = at(next, segment + 1) - at(band, segment);
            const glm::vec3 falling = at(band, segment + 1) - at(next, segment);
            quadNormal(band, segment) = glm::cross(rising, falling);
        }
    }

    // The normal at a ring point as seen from band `band` (one of the two bands meeting at that ring): the
    // faces of both bands, unless the ring is a crease.
    auto normalAt = [&](int ring, int segment, int band) {
        glm::vec3 sum{0.0f};
        const bool crease = rings[static_cast<std::size_t>(ring)].crease;
        const int below = ring - 1;
        const int above = ring;
        const bool hasBelow = settings.closed || below >= 0;
        const bool hasAbove = settings.closed || above < bandCount;
        for (int side : {below, above}) {
            const bool exists = side == below ? hasBelow : hasAbove;
            const int wrapped = (side + bandCount) % bandCount;
            if (!exists || (crease && wrapped != band)) {
                continue;
            }
            sum += quadNormal(side, segment - 1) + quadNormal(side, segment);
        }
        return glm::normalize(sum);
    };

    std::map<VertexKey, unsigned> welded;
    auto vertex = [&](int ring, int segment, int band) {
        const glm::vec3 position = at(ring, segment);
        const glm::vec3 normal = normalAt(ring, segment, band);
        const float around = static_cast<float>(segment) / static_cast<float>(segments);
        const float along =
            static_cast<float>(ring == 0 && band == bandCount - 1 && settings.closed ? ringCount : ring) /
            static_cast<float>(settings.closed ? ringCount : ringCount - 1);
        const glm::vec2 uv =
            settings.uv ? settings.uv(position, band, around, along) : glm::vec2(around, along);
        const VertexKey key{position.x, position.y, position.z, normal.x, normal.y, normal.z, uv.x, uv.y};
        const auto [found, added] = welded.try_emplace(key, static_cast<unsigned>(mesh.positions.size()));
        if (added) {
            mesh.positions.push_back(position);
            mesh.normals.push_back(normal);
            mesh.uvs.push_back(uv);
        }
        return found->second;
    };

    for (int band = 0; band < bandCount; ++band) {
        const int next = (band + 1) % ringCount;
        const bool fromAxis = onAxis(rings[static_cast<std::size_t>(band)].outline);
        const bool toAxis = onAxis(rings[static_cast<std::size_t>(next)].outline);
        for (int segment = 0; segment < segments; ++segment) {
            const unsigned a = vertex(band, segment, band);
            const unsigned b = vertex(next, segment, band);
            const unsigned c = vertex(next, segment + 1, band);
            const unsigned d = vertex(band, segment + 1, band);
            // Next to a pole one of the quad's two triangles has no area: leave it out.
            if (!toAxis) {
                mesh.indices.insert(mesh.indices.end(), {a, b, c});
            }
            if (!fromAxis) {
                mesh.indices.insert(mesh.indices.end(), {a, c, d});
            }
        }
    }
}
