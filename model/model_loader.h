// loadModel: one model file (binary glTF, read by path and given to Assimp from memory) to one drawable.
//
// A file named .glb, or that begins as one, is checked first (glb_check.h): Assimp's glTF reader trusts the
// counts, offsets and strides a file states, so it is given only a file whose every read stays inside the
// file's bytes. A file the check refuses is "failed to import model" with the check's reason beside it.
// Other formats (Assimp's own dump, which the tests write) go to Assimp unchecked, by their extension: the
// show names every model NAME.glb (show_layout.h), so the player and the asset check never take that road.
// readModel is the whole loader but the upload: the asset check runs it, so that what it passes the player
// takes.
//
// The file must hold exactly one mesh with positions, normals and two-component texture coordinates; tangents
// and bitangents come from the file or from Assimp's tangent-space step. The mesh's arrays are uploaded once
// through Renderer::createIndexedBuffer and the returned object holds the vertex array and the model's root
// transform in modelTransform, and closed set when the file's material says the mesh is not double-sided
// (a format that carries no such flag is drawn double-sided); everything else in it is zero or invalid (no
// textures, no material, zero surface values), for the caller to set. Prints the mesh summary ("mesh info:",
// vertices, faces) on standard output. Errors: std::runtime_error whose what() is the fixed message alone, a
// bytes::FileError with the path (and for some a reason) beside it (file_error.h), in this order of checks:
// "failed to import model" (the reason: why the file could not be read, the model check's, or Assimp's),
// "no meshes found!", "only one mesh in model supported"
// (the reason how many it holds), then (after the summary) "no vertices?!", "no normals?!", "no tangents?!",
// "unexpected number of uv components". A mesh without texture coordinates has no tangents either (they are
// made from them) and is reported as the uv fault, its cause. Nothing is uploaded when it throws. Call on the
// thread that owns the renderer, while scenes are built.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "renderer.h"
#include "sceno.h"

// negateV false stores v as 1 - v (what every caller passes); true stores -v.
sceno::DisplayObject loadModel(rendo::Renderer& renderer, const std::string& path, bool negateV);

// What loadModel uploads and sets, in the arrays Renderer::createIndexedBuffer takes (three floats a vertex,
// two for uvs; three indices a triangle).
struct ModelArrays {
    std::vector<float> positions;
    std::vector<float> uvs;
    std::vector<float> normals;
    std::vector<float> tangents;
    std::vector<float> bitangents;
    std::vector<unsigned> indices;
    glm::mat4 modelTransform{1.0f};
    bool closed = false;
};

// loadModel without the upload: the same reads, checks and errors in the same order, the summary written to
// `summary` (loadModel passes std::cout) or nowhere when it is null. Needs no renderer or GL context.
ModelArrays readModel(const std::string& path, bool negateV, std::ostream* summary);

// The box around the positions of the file's mesh, as stored (before the root transform), for tools that
// frame a model without building it. Reads the file the same way and throws the same import errors, up to
// "only one mesh in model supported"; uploads nothing and prints nothing.
struct ModelBounds {
    glm::vec3 low{0.0f};
    glm::vec3 high{0.0f};
};
ModelBounds readModelBounds(const std::string& path);
