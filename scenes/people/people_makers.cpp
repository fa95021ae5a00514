/*
 * Pairs pack file names with the functions that build or paint them, and hands both tables out
 * together.
 */
#include "people_makers.h"

#include "scene_makers.h"

namespace {

constexpr ShowModel models[] = {
    {"sofa.glb", buildSofa}, {"sofa_legs.glb", buildSofaLegs}, {"person.glb", buildPerson},
    {"hat.glb", buildHat},   {"glasses.glb", buildGlasses},
};
constexpr ShowImage images[] = {
    {"sofa_diff.dds", paintSofaColour},
    {"sofa_norm.dds", paintSofaNormals},
    {"pants.dds", paintPeopleBanner},
};

}  // namespace

SceneMakers peopleMakers() {
    // Both tables have static storage, so references to them stay valid after the return.
    return {models, images};
}
