// The makers of the toilet folder: the toilet and its lid, and the queue's text and border
// (toilet_models.cpp, toilet_pictures.cpp), named in toiletMakers (scene_makers.h).
#pragma once

#include "model_writer.h"
#include "rgb_image.h"
#include "scene_content.h"

MeshDescription buildToilet();
MeshDescription buildToiletLid();

RgbImage paintQueueText(PackImage const& declared);
RgbImage paintQueueBorder(PackImage const& declared);
