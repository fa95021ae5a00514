// Where each model of the burger folder maps each part of its texture in its pack images: the one agreement
// between the models (burger_models.cpp) and their painted pictures (burger_pictures.cpp). Both sides use
// these rectangles, so a model and its texture cannot disagree. Rectangles are [min, max) in the coordinates
// the GL samples (u left to right, v from the picture's first row); a mesh written for the player stores 1 -
// v.
#pragma once

#include "mesh_builder.h"

namespace regions {

// burgerbox_top.dds on burgerbox_top.glb (the lid): the print on the lid's top face, upright when the lid
// is shut and seen from in front of the box, plain printed cardboard for the lid's outer sides and the
// unprinted kraft of its inside.
inline constexpr UvRect boxLidTop{{0.0f, 0.0f}, {1.0f, 0.8f}};
inline constexpr UvRect boxLidSide{{0.0f, 0.8f}, {1.0f, 0.9f}};
inline constexpr UvRect boxLidInside{{0.0f, 0.9f}, {1.0f, 1.0f}};

}  // namespace regions
