// Model fixtures for the loader tests: meshes described in code, for the project's glb writer to write into
// a folder of the test's own (testsupport::TemporaryFolder).
#pragma once

#include "model_writer.h"

namespace modeltest {

// A cube of half size `half` around the origin: 6 faces of 4 vertices (each face its own normal and uvs 0 to
// 1), 12 triangles counter-clockwise seen from outside.
MeshDescription cubeMesh(float half = 0.5f);

// One triangle in the z = 0 plane, facing +z, with uvs (0, 0), (1, 0) and (0.25, 0.75).
MeshDescription triangleMesh();

}  // namespace modeltest
