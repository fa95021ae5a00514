/*
 * Pairs the toilet folder's file names with their makers; lookups compare these names exactly, so
 * they must match the declarations.
 */
#include "toilet_makers.h"

#include "scene_makers.h"

namespace {

constexpr ShowModel models[] = {
    {"toilet.glb", buildToilet},
    {"toilet_lid.glb", buildToiletLid},
};
constexpr ShowImage images[] = {
    {"queue_main.dds", paintQueueText},
    {"queue_border.dds", paintQueueBorder},
};

}  // namespace

SceneMakers toiletMakers() {
    return {models, images};
}
