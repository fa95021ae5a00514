// Model fixtures for the loader tests: meshes described in code, for the project's glb writer to write into
// a folder of the test's own (testsupport::TemporaryFolder).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include <rapidjson/document.h>

#include "model_writer.h"

namespace modeltest {

// A cube of half size `half` around the origin: 6 faces of 4 vertices (each face its own normal and uvs 0 to
// 1), 12 triangles counter-clockwise seen from outside.
MeshDescription cubeMesh(float half = 0.5f);

// One triangle in the z = 0 plane, facing +z, with uvs (0, 0), (1, 0) and (0.25, 0.75).
MeshDescription triangleMesh();

// A glb file taken apart, for a test to damage what the writer wrote: its JSON as a document and the bytes
// of its BIN chunk.
struct GlbParts {
    rapidjson::Document json;
    std::vector<std::uint8_t> bin;
};
GlbParts readGlbParts(std::span<const std::uint8_t> file);

// A glb of a JSON text and a BIN chunk, each padded to four bytes as the format asks (the JSON with spaces);
// the header states the whole length.
std::vector<std::uint8_t> glbFile(std::string_view json, std::span<const std::uint8_t> bin);
std::vector<std::uint8_t> glbFile(const GlbParts& parts);

// Sets member `name` of `object` (a value inside parts.json), or adds it, to the value the JSON text `json`
// gives.
void setMember(GlbParts& parts, rapidjson::Value& object, const char* name, std::string_view json);

// The writer's glb of cubeMesh() (accessors 0 positions, 1 normals, 2 uvs of 24 elements each in views 0 to 2
// of 288, 288 and 192 bytes, 3 the 36 indices in view 3 of 144 bytes at byte 768 of buffer 0's 912), with
// `change` made to its parts.
std::vector<std::uint8_t> changedCubeGlb(const std::function<void(GlbParts&)>& change);

}  // namespace modeltest
