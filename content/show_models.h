// The show's models: one builder per model file that the scenes declare, each a pure function from nothing
// to one mesh in the scene's model units, deterministic (the same mesh, to the bit, on every run).
//
// The builders live in content/models by group; this table names them. Sizes, origins and orientations are
// those the scenes' node tables place (see each builder's comment); texture coordinates follow
// texture_layout.h.
#pragma once

#include <span>
#include <string_view>

#include "model_writer.h"

struct ShowModel {
    std::string_view file;  // the name under "assets/", such as "beer.glb"
    MeshDescription (*build)();
};

// Every model of the show, each once.
std::span<const ShowModel> showModels();

// The mesh of `file`; throws std::invalid_argument "no show model named FILE" for a name not in the table.
MeshDescription buildShowModel(std::string_view file);

// The room and what stands in it (content/models/room_models.cpp).
MeshDescription buildRoom();
MeshDescription buildCoffeeTable();
MeshDescription buildBeer();
MeshDescription buildTv();
MeshDescription buildTvTable();
MeshDescription buildBigPlant();
MeshDescription buildFlowerPot();

// The sofa and the people on it (content/models/people_models.cpp).
MeshDescription buildSofa();
MeshDescription buildSofaLegs();
MeshDescription buildPerson();
MeshDescription buildHat();
MeshDescription buildGlasses();

// The burger box, the burger's layers and the toilet (content/models/burger_toilet_models.cpp).
MeshDescription buildBurgerBoxBottom();
MeshDescription buildBurgerBoxTop();
MeshDescription buildBurgerTop();
MeshDescription buildBurgerBottom();
MeshDescription buildBurgerMiddle();
MeshDescription buildBurgerSteak();
MeshDescription buildBurgerCheese();
MeshDescription buildToilet();
MeshDescription buildToiletLid();
