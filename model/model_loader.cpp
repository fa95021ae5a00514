#include "model_loader.h"

#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <assimp/Importer.hpp>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/common.hpp>

#include "file_bytes.h"
#include "file_error.h"
#include "glb_check.h"

namespace {

using ModelError = bytes::FileError<std::runtime_error>;

glm::mat4 toGlm(const aiMatrix4x4& m) {
    // Assimp is row-major: row i, column j becomes glm's column j, row i.
    return glm::mat4(m.a1, m.b1, m.c1, m.d1, m.a2, m.b2, m.c2, m.d2, m.a3, m.b3, m.c3, m.d3, m.a4, m.b4, m.c4,
                     m.d4);
}

struct MeshPlacement {
    const aiMesh* mesh = nullptr;
    glm::mat4 transform = glm::mat4(1.0f);
};

// The mesh the root node references first, placed by the root's transform. A file whose root carries no mesh
// reference has it further down: take the first referencing node of a depth-first walk and compose the
// transforms on the way, so the model still lands where the file puts it.
MeshPlacement findMesh(const aiScene& scene, const aiNode& node, const glm::mat4& parentTransform) {
    const glm::mat4 transform = parentTransform * toGlm(node.mTransformation);
    if (node.mNumMeshes > 0 && node.mMeshes[0] < scene.mNumMeshes) {
        return {scene.mMeshes[node.mMeshes[0]], transform};
    }
    for (unsigned i = 0; i < node.mNumChildren; ++i) {
        MeshPlacement found = findMesh(scene, *node.mChildren[i], transform);
        if (found.mesh != nullptr) {
            return found;
        }
    }
    return {};
}

void appendVectors(std::vector<float>& target, const aiVector3D* source, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        target.push_back(source[i].x);
        target.push_back(source[i].y);
        target.push_back(source[i].z);
    }
}

// Assimp picks its reader by the name's extension, then by the content: a file called .glb, or one that
// begins as a glb does, would reach its glTF reader, so either is checked as a glb.
bool readAsGlb(const std::string& path, const std::vector<std::uint8_t>& file) {
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".glb" || (file.size() >= 4 && std::memcmp(file.data(), "glTF", 4) == 0);
}

// The file read with `steps`, refused unless it holds exactly one mesh; the scene lives as long as
// `importer`. Assimp is given the bytes that were checked, from memory, so the file cannot change between
// the check and the import.
const aiScene* importOneMesh(Assimp::Importer& importer, const std::string& path, unsigned steps) {
    std::vector<std::uint8_t> file;
    try {
        file = bytes::readFile(path);
    } catch (const std::exception& error) {
        throw ModelError({path, error.what()}, "failed to import model");
    }
    const bool glb = readAsGlb(path, file);
    if (glb) {
        const std::string problem = glbProblem(file);
        if (!problem.empty()) {
            throw ModelError({path, problem}, "failed to import model");
        }
    }
    // Any other format (Assimp's own dump, which the tests write) goes by its extension.
    const std::string extension = std::filesystem::path(path).extension().string();
    const std::string hint = glb ? "glb" : extension.empty() ? "" : extension.substr(1);
    const aiScene* scene = importer.ReadFileFromMemory(file.data(), file.size(), steps, hint.c_str());
    if (scene == nullptr) {
        throw ModelError({path, importer.GetErrorString()}, "failed to import model");
    }
    if (scene->mNumMeshes == 0) {
        throw ModelError({path}, "no meshes found!");
    }
    if (scene->mNumMeshes > 1) {
        throw ModelError({path, std::to_string(scene->mNumMeshes) + " meshes"},
                         "only one mesh in model supported");
    }
    return scene;
}

}  // namespace

ModelArrays readModel(const std::string& path, bool negateV, std::ostream* summary) {
    Assimp::Importer importer;
    // No conversion to left-handed axes: the files are right-handed like the renderer.
    const aiScene* scene = importOneMesh(
        importer, path, aiProcess_CalcTangentSpace | aiProcess_JoinIdenticalVertices | aiProcess_Triangulate);
    const MeshPlacement placement = findMesh(*scene, *scene->mRootNode, glm::mat4(1.0f));
    // With exactly one mesh in the file some node may still reference none; the one mesh is then unplaced.
    const aiMesh& mesh = placement.mesh != nullptr ? *placement.mesh : *scene->mMeshes[0];
    const unsigned n = mesh.mNumVertices;

    if (summary != nullptr) {
        *summary << "mesh info:\n"
                 << "  vertices: " << n << "\n"
                 << "  faces: " << mesh.mNumFaces << "\n";
    }

    if (!mesh.HasPositions()) {
        throw ModelError({path}, "no vertices?!");
    }
    ModelArrays arrays;
    std::vector<float>& positions = arrays.positions;
    positions.reserve(3 * n);
    appendVectors(positions, mesh.mVertices, n);

    if (!mesh.HasNormals()) {
        throw ModelError({path}, "no normals?!");
    }
    std::vector<float>& normals = arrays.normals;
    normals.reserve(3 * n);
    appendVectors(normals, mesh.mNormals, n);

    const bool hasUvs = mesh.mNumUVComponents[0] == 2 && mesh.mTextureCoords[0] != nullptr;
    if (!mesh.HasTangentsAndBitangents()) {
        // The tangent-space step builds tangents from the texture coordinates: without those, the missing
        // texture coordinates are the real cause.
        if (!hasUvs) {
            throw ModelError({path, "no two-component texture coordinates, which the tangents are made from"},
                             "unexpected number of uv components");
        }
        throw ModelError({path}, "no tangents?!");
    }
    std::vector<float>& tangents = arrays.tangents;
    std::vector<float>& bitangents = arrays.bitangents;
    tangents.reserve(3 * n);
    bitangents.reserve(3 * n);
    appendVectors(tangents, mesh.mTangents, n);
    appendVectors(bitangents, mesh.mBitangents, n);

    if (!hasUvs) {
        throw ModelError({path, "no two-component texture coordinates"},
                         "unexpected number of uv components");
    }
    std::vector<float>& uvs = arrays.uvs;
    uvs.reserve(2 * n);
    for (unsigned i = 0; i < n; ++i) {
        const aiVector3D& uv = mesh.mTextureCoords[0][i];
        uvs.push_back(uv.x);
        // Flips the file's texture origin into GL's (or, negated, keeps it mirrored for the caller).
        uvs.push_back(negateV ? -uv.y : 1.0f - uv.y);
    }

    std::vector<unsigned>& indices = arrays.indices;
    indices.reserve(3 * static_cast<std::size_t>(mesh.mNumFaces));
    for (unsigned face = 0; face < mesh.mNumFaces; ++face) {
        const aiFace& f = mesh.mFaces[face];
        indices.insert(indices.end(), f.mIndices, f.mIndices + f.mNumIndices);
    }

    // Only a file that says it is single-sided is culled; a format without the flag draws both sides.
    int twoSided = 1;
    if (mesh.mMaterialIndex < scene->mNumMaterials) {
        scene->mMaterials[mesh.mMaterialIndex]->Get(AI_MATKEY_TWOSIDED, twoSided);
    }
    arrays.closed = twoSided == 0;
    arrays.modelTransform =
        placement.mesh != nullptr ? placement.transform : toGlm(scene->mRootNode->mTransformation);
    return arrays;
}

sceno::DisplayObject loadModel(rendo::Renderer& renderer, const std::string& path, bool negateV) {
    const ModelArrays arrays = readModel(path, negateV, &std::cout);
    sceno::DisplayObject object{};
    object.closed = arrays.closed;
    object.modelTransform = arrays.modelTransform;
    object.vertexArray = renderer.createIndexedBuffer(
        arrays.positions.data(), arrays.positions.size(), arrays.indices.data(), arrays.indices.size(),
        arrays.uvs.data(), arrays.uvs.size(), arrays.normals.data(), arrays.normals.size(),
        arrays.tangents.data(), arrays.tangents.size(), arrays.bitangents.data(), arrays.bitangents.size());
    return object;
}

ModelBounds readModelBounds(const std::string& path) {
    Assimp::Importer importer;
    const aiScene* scene =
        importOneMesh(importer, path, aiProcess_JoinIdenticalVertices | aiProcess_Triangulate);
    const aiMesh& mesh = *scene->mMeshes[0];
    ModelBounds bounds{glm::vec3(1e30f), glm::vec3(-1e30f)};
    for (unsigned i = 0; i < mesh.mNumVertices; ++i) {
        const glm::vec3 p(mesh.mVertices[i].x, mesh.mVertices[i].y, mesh.mVertices[i].z);
        bounds.low = glm::min(bounds.low, p);
        bounds.high = glm::max(bounds.high, p);
    }
    return bounds;
}
