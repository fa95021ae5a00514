// The makers of the burger folder: the burger box, the burger's layers and the text over them
// (burger_models.cpp, burger_pictures.cpp), named in burgerMakers (scene_makers.h).
#pragma once

#include "model_writer.h"
#include "rgb_image.h"
#include "scene_content.h"

MeshDescription buildBurgerBoxBottom();
MeshDescription buildBurgerBoxTop();
MeshDescription buildBurgerTop();
MeshDescription buildBurgerBottom();
MeshDescription buildBurgerMiddle();
MeshDescription buildBurgerSteak();
MeshDescription buildBurgerCheese();

RgbImage paintBoxLid(PackImage const& declared);
RgbImage paintBurgerText(PackImage const& declared);
