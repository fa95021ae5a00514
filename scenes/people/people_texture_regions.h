// Where each model of the people folder maps each part of its texture in its pack images: the one agreement
// between the models (people_models.cpp) and their painted pictures (people_pictures.cpp). Both sides use
// these rectangles, so a model and its texture cannot disagree. Rectangles are [min, max) in the coordinates
// the GL samples (u left to right, v from the picture's first row); a mesh written for the player stores 1 -
// v.
#pragma once

#include "mesh_builder.h"

namespace regions {

// sofa_diff.dds and sofa_norm.dds on sofa.glb: a woven fabric that tiles in both directions at a density of
// about one repeat of the whole image per 4 model units; the seams are in the model's geometry and the normal
// map's outermost 2 % on every side (a stitched edge), so a panel mapped to the whole 0..1 square shows
// stitching along its borders.
inline constexpr UvRect sofaPanel{{0.0f, 0.0f}, {1.0f, 1.0f}};

}  // namespace regions
