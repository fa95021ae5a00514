/*
 * Pairs the room folder's mesh and image file names with the functions that build or paint them;
 * the tables are constant, so listing a maker here does not run it.
 */
#include "room_makers.h"

#include "scene_makers.h"

namespace {

constexpr ShowModel models[] = {
    {"room.glb", buildRoom},       {"coffeetable.glb", buildCoffeeTable}, {"tv.glb", buildTv},
    {"tvtable.glb", buildTvTable}, {"bigplant.glb", buildBigPlant},       {"flowerpot.glb", buildFlowerPot},
};
constexpr ShowImage images[] = {
    {"room_diff.dds", paintRoom},
    {"coffeetable_diff.dds", paintTableColour},
    {"coffeetable_norm.dds", paintTableNormals},
    {"tv_emit.dds", paintTvPicture},
    {"plywood_diff.dds", paintPlywoodColour},
    {"plywood_norm.dds", paintPlywoodNormals},
    {"bigplant.dds", paintPlantLeaves},
};

}  // namespace

SceneMakers roomMakers() {
    // Both arrays have static storage, so anything that refers to them stays valid after this
    // returns.
    return {models, images};
}
