#include "fixtures.h"

namespace modeltest {

MeshDescription cubeMesh(float half) {
    MeshDescription mesh;
    // Each face: its outward normal and two in-plane axes u, v with u x v = normal.
    const glm::vec3 faces[6][3] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    const glm::vec2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& [normal, u, v] : faces) {
        const auto first = static_cast<unsigned>(mesh.positions.size());
        for (const auto& corner : corners) {
            mesh.positions.push_back(half * (normal + (corner.x * 2 - 1) * u + (corner.y * 2 - 1) * v));
            mesh.normals.push_back(normal);
            mesh.uvs.push_back(corner);
        }
        for (unsigned index : {0u, 1u, 2u, 2u, 3u, 0u}) {
            mesh.indices.push_back(first + index);
        }
    }
    return mesh;
}

MeshDescription triangleMesh() {
    MeshDescription mesh;
    mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    mesh.uvs = {{0, 0}, {1, 0}, {0.25f, 0.75f}};
    mesh.indices = {0, 1, 2};
    return mesh;
}

}  // namespace modeltest
