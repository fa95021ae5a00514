// The makers of the credits folder: the title picture (credits_pictures.cpp), named
// in creditsMakers (scene_makers.h).
#pragma once

#include "rgb_image.h"
#include "scene_content.h"

RgbImage paintTitle(PackImage const& declared);
