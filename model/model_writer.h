// Writes model files in the format the player reads: binary glTF 2 (".glb"), through Assimp's own exporter
// (format id "glb2").
//
// What it is for: making the show's model files and the loader's test fixtures from plain mesh descriptions,
// so no opaque binaries are committed. A glb file carries positions, normals and texture coordinates (channel
// 0, two components); the loader's tangent-space step derives tangents and bitangents from the uvs and
// normals on import, so a mesh meant for the player needs both. Every mesh hangs on the root node, whose
// transform is the model's root transform (loadModel returns it as modelTransform). What it does not do:
// materials, textures, animation or node hierarchies (one default material is written because the exporter
// needs one). buildModelScene and writeModelScene are separate so that a caller can adjust the Assimp scene
// (for instance move a mesh onto a child node) before writing. Errors: an inconsistent description throws
// std::invalid_argument naming the fault; an export failure throws std::runtime_error "failed to export
// model: " + path + ": " + Assimp's text, and a file that cannot be written (a missing folder, a full disk)
// the project's writer's "cannot write PATH: reason" (file_bytes.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

struct aiScene;

// One indexed triangle mesh. Attributes other than positions are optional: leave them empty, or give exactly
// one per position.
struct MeshDescription {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    // Only Assimp's own dump format keeps these (with bitangents equal to them); glTF export drops them.
    std::vector<glm::vec3> tangents;
    // Three per triangle, each below the number of positions.
    std::vector<unsigned> indices;
};

struct ModelDescription {
    // Referenced by the root node in this order. The player's models have exactly one.
    std::vector<MeshDescription> meshes;
    glm::mat4 rootTransform = glm::mat4(1.0f);
    // Written as the material's double-sided flag. False promises a closed surface wound counter-clockwise
    // seen from outside, whose back faces the player culls; true (the default, safe for any mesh) draws
    // every face.
    bool doubleSided = true;
};

// The Assimp scene of a description: one root node carrying every mesh and the root transform.
std::unique_ptr<aiScene> buildModelScene(const ModelDescription& model);

// Exports a scene to path in one of Assimp's export formats, binary glTF 2 unless told otherwise. (glTF
// cannot carry tangents without texture coordinates; Assimp's own dump, "assbin", keeps the scene exactly.)
void writeModelScene(const aiScene& scene, const std::string& path, const char* formatId = "glb2");

// writeModelScene(*buildModelScene(model), path).
void writeModel(const std::string& path, const ModelDescription& model);
