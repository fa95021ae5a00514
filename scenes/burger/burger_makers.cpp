/*
 * Pairs each burger model and picture file name with the function that makes it, in two constant
 * tables that burgerMakers returns together.
 */
#include "burger_makers.h"

#include "scene_makers.h"

namespace {

// Steak and cheese have one entry each because the stack's second pair reuses their meshes.
constexpr ShowModel models[] = {
    {"burgerbox_bottom.glb", buildBurgerBoxBottom},
    {"burgerbox_top.glb", buildBurgerBoxTop},
    {"burger_top.glb", buildBurgerTop},
    {"burger_bottom.glb", buildBurgerBottom},
    {"burger_middle.glb", buildBurgerMiddle},
    {"burger_steak.glb", buildBurgerSteak},
    {"burger_cheese.glb", buildBurgerCheese},
};
constexpr ShowImage images[] = {
    {"burgerbox_top.dds", paintBoxLid},
    {"burgertext.dds", paintBurgerText},
};

}  // namespace

SceneMakers burgerMakers() {
    return {models, images};
}
