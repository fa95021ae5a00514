/*
 * Pairs the bottle folder's file names with the functions that build or paint their content.
 */
#include "bottle_makers.h"

#include "scene_makers.h"

namespace {

constexpr ShowModel models[] = {
    {"beer.glb", buildBeer},
};
constexpr ShowImage images[] = {
    {"pisswasser.dds", paintBeerLabel},
    {"unlimited.dds", paintBottleScroller},
};

}  // namespace

SceneMakers bottleMakers() {
    return {models, images};
}
