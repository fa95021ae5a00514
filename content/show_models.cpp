/*
 * Finds the builder paired with a model's file name in a constant table and returns the mesh it
 * makes. Nothing is cached here, so asking twice for one name runs its builder twice.
 */
#include "show_models.h"

#include <stdexcept>
#include <string>

namespace {

constexpr ShowModel models[] = {
    {"room.glb", buildRoom},
    {"sofa.glb", buildSofa},
    {"sofa_legs.glb", buildSofaLegs},
    {"person.glb", buildPerson},
    {"hat.glb", buildHat},
    {"glasses.glb", buildGlasses},
    {"coffeetable.glb", buildCoffeeTable},
    {"beer.glb", buildBeer},
    {"tv.glb", buildTv},
    {"tvtable.glb", buildTvTable},
    {"bigplant.glb", buildBigPlant},
    {"flowerpot.glb", buildFlowerPot},
    {"burgerbox_bottom.glb", buildBurgerBoxBottom},
    {"burgerbox_top.glb", buildBurgerBoxTop},
    {"burger_top.glb", buildBurgerTop},
    {"burger_bottom.glb", buildBurgerBottom},
    {"burger_middle.glb", buildBurgerMiddle},
    {"burger_steak.glb", buildBurgerSteak},
    {"burger_cheese.glb", buildBurgerCheese},
    {"toilet.glb", buildToilet},
    {"toilet_lid.glb", buildToiletLid},
};

}  // namespace

std::span<const ShowModel> showModels() {
    return models;
}

MeshDescription buildShowModel(std::string_view file) {
    for (const ShowModel& model : models) {
        // The match is exact: "beer.glb" finds its row, while "assets/beer.glb" matches none and
        // ends in the throw.
        if (model.file == file) {
            return model.build();
        }
    }
    // The view is copied into a string because the message is joined with string concatenation.
    throw std::invalid_argument("no show model named " + std::string(file));
}
