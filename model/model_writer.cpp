/*
 * Turns a model description held in memory into an Assimp scene and exports that scene to a single
 * file. Every mesh is checked before any part of the scene is allocated, so bad input ends in
 * std::invalid_argument with nothing built or written. The scene owns its meshes, node and
 * material, and frees them when its unique_ptr goes. Building and exporting are separate steps, so
 * a caller can build a scene, alter it and then export it in a format it chooses.
 */
#include "model_writer.h"

#include <assimp/material.h>
#include <assimp/scene.h>
#include <assimp/Exporter.hpp>

#include <stdexcept>

#include "file_bytes.h"

namespace {

// An empty attribute means the mesh does not carry it and passes; otherwise 4 positions need
// exactly 4 entries, because Assimp reads mNumVertices elements from each array that is present.
template <typename Attribute>
void checkPerVertex(const std::vector<Attribute>& attribute, std::size_t vertexCount, const char* name) {
    if (!attribute.empty() && attribute.size() != vertexCount) {
        throw std::invalid_argument(std::string("model writer: ") + name +
                                    " must be empty or one per position");
    }
}

void checkMesh(const MeshDescription& mesh) {
    if (mesh.positions.empty()) {
        throw std::invalid_argument("model writer: a mesh needs positions");
    }
    checkPerVertex(mesh.normals, mesh.positions.size(), "normals");
    checkPerVertex(mesh.uvs, mesh.positions.size(), "uvs");
    checkPerVertex(mesh.tangents, mesh.positions.size(), "tangents");
    // buildMesh divides the count by 3, so 7 indices would become 2 faces and silently lose the
    // last one.
    if (mesh.indices.empty() || mesh.indices.size() % 3 != 0) {
        throw std::invalid_argument("model writer: indices must form whole triangles");
    }
    for (unsigned index : mesh.indices) {
        // Equality is refused too: with 4 positions the highest valid index is 3.
        if (index >= mesh.positions.size()) {
            throw std::invalid_argument("model writer: index beyond the positions");
        }
    }
}

aiVector3D toAssimp(const glm::vec3& v) {
    return aiVector3D(v.x, v.y, v.z);
}

// Null for an empty source is how aiMesh marks an attribute as absent. The array comes from new[]
// because aiMesh's destructor releases it with delete[].
template <typename Source, typename Convert>
aiVector3D* copyArray(const std::vector<Source>& source, Convert convert) {
    if (source.empty()) {
        return nullptr;
    }
    auto* target = new aiVector3D[source.size()];
    for (std::size_t i = 0; i < source.size(); ++i) {
        target[i] = convert(source[i]);
    }
    return target;
}

aiMesh* buildMesh(const MeshDescription& description) {
    auto* mesh = new aiMesh();
    mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    mesh->mMaterialIndex = 0;
    mesh->mNumVertices = static_cast<unsigned>(description.positions.size());
    mesh->mVertices = copyArray(description.positions, toAssimp);
    mesh->mNormals = copyArray(description.normals, toAssimp);
    mesh->mTangents = copyArray(description.tangents, toAssimp);
    // A second copy, not the same pointer, since the mesh frees both arrays.
    if (mesh->mTangents != nullptr) {
        // Assimp keeps tangents and bitangents in pairs; the exporter writes only the tangents.
        mesh->mBitangents = copyArray(description.tangents, toAssimp);
    }
    mesh->mTextureCoords[0] =
        copyArray(description.uvs, [](const glm::vec2& uv) { return aiVector3D(uv.x, uv.y, 0); });
    mesh->mNumUVComponents[0] = description.uvs.empty() ? 0 : 2;
    mesh->mNumFaces = static_cast<unsigned>(description.indices.size() / 3);
    mesh->mFaces = new aiFace[mesh->mNumFaces];
    for (unsigned face = 0; face < mesh->mNumFaces; ++face) {
        mesh->mFaces[face].mNumIndices = 3;
        mesh->mFaces[face].mIndices = new unsigned[3];
        for (unsigned corner = 0; corner < 3; ++corner) {
            // Face 2 takes indices 6, 7 and 8, keeping the winding order of the description.
            mesh->mFaces[face].mIndices[corner] = description.indices[face * 3 + corner];
        }
    }
    return mesh;
}

}  // namespace

std::unique_ptr<aiScene> buildModelScene(const ModelDescription& model) {
    for (const auto& mesh : model.meshes) {
        checkMesh(mesh);
    }
    // Owned from the start, so a throw below frees whatever has been attached so far.
    auto scene = std::make_unique<aiScene>();
    scene->mNumMaterials = 1;
    scene->mMaterials = new aiMaterial* [1] { new aiMaterial() };
    // glTF's doubleSided, which the loader reads back.
    const int twoSided = model.doubleSided ? 1 : 0;
    scene->mMaterials[0]->AddProperty(&twoSided, 1, AI_MATKEY_TWOSIDED);

    scene->mRootNode = new aiNode("root");
    const glm::mat4& m = model.rootTransform;
    // Assimp matrices are row-major with the translation in the fourth column: row i, column j is glm's
    // m[j][i].
    scene->mRootNode->mTransformation =
        aiMatrix4x4(m[0][0], m[1][0], m[2][0], m[3][0], m[0][1], m[1][1], m[2][1], m[3][1], m[0][2], m[1][2],
                    m[2][2], m[3][2], m[0][3], m[1][3], m[2][3], m[3][3]);

    const auto meshCount = static_cast<unsigned>(model.meshes.size());
    if (meshCount > 0) {
        // The slots start null and mNumMeshes rises only once a slot is filled, so the scene's
        // destructor visits finished meshes only. A model without meshes skips this block and
        // gives a scene with none.
        scene->mMeshes = new aiMesh*[meshCount]();
        scene->mRootNode->mMeshes = new unsigned[meshCount];
        for (unsigned i = 0; i < meshCount; ++i) {
            scene->mMeshes[i] = buildMesh(model.meshes[i]);
            scene->mNumMeshes = i + 1;
            scene->mRootNode->mMeshes[i] = i;
        }
        scene->mRootNode->mNumMeshes = meshCount;
    }
    return scene;
}

void writeModelScene(const aiScene& scene, const std::string& path, const char* formatId) {
    // Exported to memory and written by our own writer: Assimp's file output does not report a failed write
    // or close, so a full disk would leave an empty model that passed for written.
    Assimp::Exporter exporter;
    // The exporter keeps ownership of the blob, so the bytes must be written before it goes out of
    // scope.
    const aiExportDataBlob* blob = exporter.ExportToBlob(&scene, formatId);
    if (blob == nullptr) {
        throw std::runtime_error("failed to export model: " + path + ": " + exporter.GetErrorString());
    }
    // Further output files hang off next; writing just the first would leave an incomplete model.
    if (blob->next != nullptr) {
        throw std::runtime_error("failed to export model: " + path +
                                 ": the format writes more than one file");
    }
    bytes::writeFile(path, {static_cast<const std::uint8_t*>(blob->data), blob->size});
}

void writeModel(const std::string& path, const ModelDescription& model) {
    // The temporary scene lives until the end of this full expression, and so outlasts the export.
    writeModelScene(*buildModelScene(model), path);
}
