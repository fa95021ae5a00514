// Model fixtures for the loader tests: meshes described in code and written with the project's glb writer
// into a private temporary folder that is removed again.
#pragma once

#include <filesystem>
#include <string>

#include "model_writer.h"

namespace modeltest {

// A cube of half size `half` around the origin: 6 faces of 4 vertices (each face its own normal and uvs 0 to
// 1), 12 triangles counter-clockwise seen from outside.
MeshDescription cubeMesh(float half = 0.5f);

// One triangle in the z = 0 plane, facing +z, with uvs (0, 0), (1, 0) and (0.25, 0.75).
MeshDescription triangleMesh();

class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string path(const std::string& fileName) const { return (folder / fileName).string(); }

  private:
    std::filesystem::path folder;
};

}  // namespace modeltest
