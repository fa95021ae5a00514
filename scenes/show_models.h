// The show's models: one builder per model file that the scenes declare, each a pure function from nothing
// to one mesh in the scene's model units, deterministic (the same mesh, to the bit, on every run).
//
// Each scene's folder holds the builders of the models it brings (NAME_models.cpp, declared in
// NAME_makers.h) and names them in its makers (scene_makers.h); this is the table of all of them. Sizes,
// origins and orientations are those the scenes' node tables place (see each builder's comment); texture
// coordinates follow the folder's NAME_texture_regions.h.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "model_writer.h"

struct ShowModel {
    std::string_view file;  // the name under "assets/", such as "beer.glb"
    MeshDescription (*build)();
};

// Every model of the show, each once, folder by folder.
std::span<const ShowModel> showModels();

// The mesh of `file`; throws std::invalid_argument "no show model named FILE" for a name not in the table.
MeshDescription buildShowModel(std::string_view file);

// Writes the model file `file` as the show holds it to `path`: its mesh, the one mesh of a glb drawn
// double-sided. Returns the mesh's triangles. Throws what buildShowModel and writeModel throw.
std::size_t writeShowModel(std::string_view file, const std::string& path);
