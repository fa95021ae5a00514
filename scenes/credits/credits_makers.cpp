/*
 * Pairs "title.dds" with paintTitle, the one picture the credits folder makes.
 */
#include "credits_makers.h"

#include "scene_makers.h"

namespace {

constexpr ShowImage images[] = {
    {"title.dds", paintTitle},
};

}  // namespace

SceneMakers creditsMakers() {
    return {{}, images};
}
