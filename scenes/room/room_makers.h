// The makers of the room folder: the room and the furniture that stands in it (room_models.cpp,
// room_pictures.cpp), named in roomMakers (scene_makers.h).
#pragma once

#include "model_writer.h"
#include "rgb_image.h"
#include "scene_content.h"

MeshDescription buildRoom();
MeshDescription buildCoffeeTable();
MeshDescription buildTv();
MeshDescription buildTvTable();
MeshDescription buildBigPlant();
MeshDescription buildFlowerPot();

RgbImage paintRoom(PackImage const& declared);
RgbImage paintTableColour(PackImage const& declared);
RgbImage paintTableNormals(PackImage const& declared);
RgbImage paintTvPicture(PackImage const& declared);
RgbImage paintPlywoodColour(PackImage const& declared);
RgbImage paintPlywoodNormals(PackImage const& declared);
RgbImage paintPlantLeaves(PackImage const& declared);
