// The makers of the people folder: the sofa and the people on it, and the banner over them
// (people_models.cpp, people_pictures.cpp), named in peopleMakers (scene_makers.h).
#pragma once

#include "model_writer.h"
#include "rgb_image.h"
#include "scene_content.h"

MeshDescription buildSofa();
MeshDescription buildSofaLegs();
MeshDescription buildPerson();
MeshDescription buildHat();
MeshDescription buildGlasses();

RgbImage paintSofaColour(PackImage const& declared);
RgbImage paintSofaNormals(PackImage const& declared);
RgbImage paintPeopleBanner(PackImage const& declared);
