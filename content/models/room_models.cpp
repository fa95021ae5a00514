// Stand-ins until the show's own shapes are made: the fixture's shapes.
#include "fixture_models.h"
#include "show_models.h"

// The room and its furniture come as separate meshes, one builder each, with the file name as the
// only input. No state is shared, so the builders can be called in any order.
MeshDescription buildRoom() {
    return fixture::buildModel("room.glb");
}

MeshDescription buildCoffeeTable() {
    return fixture::buildModel("coffeetable.glb");
}

MeshDescription buildBeer() {
    return fixture::buildModel("beer.glb");
}

MeshDescription buildTv() {
    return fixture::buildModel("tv.glb");
}

MeshDescription buildTvTable() {
    return fixture::buildModel("tvtable.glb");
}

MeshDescription buildBigPlant() {
    return fixture::buildModel("bigplant.glb");
}

MeshDescription buildFlowerPot() {
    return fixture::buildModel("flowerpot.glb");
}
