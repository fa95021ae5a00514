// Stand-ins until the show's own shapes are made: the fixture's shapes.
#include "fixture_models.h"
#include "show_models.h"

// Each builder in this group passes one file name to fixture::buildModel and returns the mesh
// unchanged, so that string alone picks the shape. A body can be swapped for another shape without
// touching callers, as long as the signature stays.
MeshDescription buildBurgerBoxBottom() {
    return fixture::buildModel("burgerbox_bottom.glb");
}

MeshDescription buildBurgerBoxTop() {
    return fixture::buildModel("burgerbox_top.glb");
}

MeshDescription buildBurgerTop() {
    return fixture::buildModel("burger_top.glb");
}

MeshDescription buildBurgerBottom() {
    return fixture::buildModel("burger_bottom.glb");
}

MeshDescription buildBurgerMiddle() {
    return fixture::buildModel("burger_middle.glb");
}

MeshDescription buildBurgerSteak() {
    return fixture::buildModel("burger_steak.glb");
}

MeshDescription buildBurgerCheese() {
    return fixture::buildModel("burger_cheese.glb");
}

MeshDescription buildToilet() {
    return fixture::buildModel("toilet.glb");
}

MeshDescription buildToiletLid() {
    return fixture::buildModel("toilet_lid.glb");
}
