// Where each model of the bottle folder maps each part of its texture in its pack images: the one agreement
// between the models (bottle_models.cpp) and their painted pictures (bottle_pictures.cpp). Both sides use
// these rectangles, so a model and its texture cannot disagree. Rectangles are [min, max) in the coordinates
// the GL samples (u left to right, v from the picture's first row); a mesh written for the player stores 1 -
// v.
#pragma once

#include "mesh_builder.h"

namespace regions {

// pisswasser.dds on beer.glb: u runs once around the bottle, v from the top of the cap (0) down to the base
// (1). The label band is painted upright with the brand across its middle.
inline constexpr UvRect beerCap{{0.0f, 0.0f}, {1.0f, 0.1f}};      // the crown cap
inline constexpr UvRect beerNeck{{0.0f, 0.1f}, {1.0f, 0.35f}};    // brown glass of the neck and shoulder
inline constexpr UvRect beerLabel{{0.0f, 0.35f}, {1.0f, 0.65f}};  // the label band
inline constexpr UvRect beerBody{{0.0f, 0.65f}, {1.0f, 1.0f}};    // brown glass below the label

}  // namespace regions
