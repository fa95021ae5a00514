// The makers of the bottle folder: the beer bottle and the scroller that runs past the bottles
// (bottle_models.cpp, bottle_pictures.cpp), named in bottleMakers (scene_makers.h).
#pragma once

#include "model_writer.h"
#include "rgb_image.h"
#include "scene_content.h"

MeshDescription buildBeer();

RgbImage paintBeerLabel(PackImage const& declared);
RgbImage paintBottleScroller(PackImage const& declared);
