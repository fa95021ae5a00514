/*
 * Builds one scene per table row in matching positions, so that looking up a code in the table
 * also gives the scene to update and draw.
 */
#include "scene_set.h"

SceneSet::SceneSet(std::span<const SceneRow> table, SceneInputs const& inputs) : table(table) {
    scenes.reserve(table.size());
    try {
        for (SceneRow const& row : table) {
            scenes.push_back(row.build(inputs));
        }
    } catch (...) {
        // The destructor does not run when the constructor throws, so the reverse order has to be
        // kept here too.
        while (!scenes.empty()) {
            scenes.pop_back();
        }
        throw;
    }
}

SceneSet::~SceneSet() {
    // The reverse of building, which a vector does not promise on its own.
    while (!scenes.empty()) {
        scenes.pop_back();
    }
}

bool SceneSet::frame(float code, rendo::Renderer& renderer, double seconds, orvo::SyncDevice const& sync) {
    // Tested here because update returns null both for the end code and for a code without a
    // scene.
    if (code == endSceneCode) {
        return false;
    }
    if (sceno::Scene* shown = update(code, renderer, seconds, sync)) {
        shown->draw(renderer, seconds);
    }
    return true;
}

sceno::Scene* SceneSet::update(float code, rendo::Renderer& renderer, double seconds,
                               orvo::SyncDevice const& sync) {
    SceneRow const* row = code == endSceneCode ? nullptr : findScene(table, code);
    if (row == nullptr) {
        return nullptr;
    }
    // The row's offset in the table is the scene's index: the third row lies 2 past table.data()
    // and gives scenes[2].
    BuiltScene& built = scenes[static_cast<std::size_t>(row - table.data())];
    built.update(renderer, seconds, sync);
    return &built.scene();
}
