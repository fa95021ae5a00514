#include "scene_set.h"

#include <chrono>

#include <malloc.h>

namespace {

// What building a scene leaves in memory that the show never reads again: the pack's pages that its textures
// were uploaded from, and the heap the model import and uploads freed, which the allocator would otherwise
// keep. Returned after each scene, so that the next one's loading does not stack on it.
void releaseLoadingMemory(pack::Packfile const& pack) {
    pack.releaseResidentPages();
    malloc_trim(0);
}

}  // namespace

SceneSet::SceneSet(std::span<const SceneRow> table, SceneInputs const& given) : table(table) {
    SceneInputs inputs = given;
    inputs.textures = textures;
    scenes.reserve(table.size());
    try {
        for (SceneRow const& row : table) {
            scenes.push_back(row.build(inputs));
            releaseLoadingMemory(inputs.pack);
        }
    } catch (...) {
        // A set that failed to build is never shown: what its scenes made goes now, so that an editor that
        // tries again after a bad file does not keep it until the context goes.
        for (auto scene = scenes.rbegin(); scene != scenes.rend(); ++scene) {
            scene->deleteGpuObjects(inputs.renderer);
        }
        textures->deleteGpuObjects(inputs.renderer);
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

void SceneSet::deleteGpuObjects(rendo::Renderer& renderer) {
    for (auto scene = scenes.rbegin(); scene != scenes.rend(); ++scene) {
        scene->deleteGpuObjects(renderer);
    }
    textures->deleteGpuObjects(renderer);
    // A driver that keeps textures in system memory (llvmpipe) frees them once no draw still uses them, so
    // after the wait. Their blocks then go back to the heap, not to the system: once a first large block has
    // been freed, glibc serves the next ones from the heap too, and keeps what the heap frees until trimmed.
    renderer.finish();
    malloc_trim(0);
}

bool SceneSet::frame(float code, rendo::Renderer& renderer, double seconds, orvo::SyncDevice const& sync,
                     rendo::FrameBuffer windowTarget) {
    if (code == endSceneCode) {
        return false;
    }
    if (SceneRow const* row = findScene(table, code)) {
        scenes[static_cast<std::size_t>(row - table.data())].show(renderer, seconds, sync, windowTarget);
    }
    return true;
}

void SceneSet::drawEachOnce(rendo::Renderer& renderer, orvo::SyncDevice const& sync,
                            orvo::SyncTrack const& sceneTrack, rendo::FrameBuffer windowTarget) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::vector<SceneSpan> spans = findSceneSpans(sync, sceneTrack, table[i].code);
        scenes[i].show(renderer, spans.empty() ? 0.0 : spans.front().start, sync, windowTarget);
    }
    renderer.finish();
}

std::vector<SceneDrawTime> SceneSet::timeEach(rendo::Renderer& renderer, orvo::SyncDevice const& sync,
                                              orvo::SyncTrack const& sceneTrack, int draws,
                                              rendo::FrameBuffer windowTarget) {
    using Clock = std::chrono::steady_clock;
    std::vector<SceneDrawTime> result;
    for (std::size_t i = 0; i < table.size(); ++i) {
        std::vector<SceneSpan> spans = findSceneSpans(sync, sceneTrack, table[i].code);
        if (spans.empty()) {
            spans.push_back({0.0, 1.0});
        }
        std::vector<double> times;
        for (const double seconds : spreadOverSpans(spans, draws)) {
            renderer.finish();
            const Clock::time_point start = Clock::now();
            scenes[i].show(renderer, seconds, sync, windowTarget);
            renderer.finish();
            times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        result.push_back({std::string(table[i].name), medianMs(times)});
    }
    return result;
}

sceno::Scene* SceneSet::update(float code, rendo::Renderer& renderer, double seconds,
                               orvo::SyncDevice const& sync) {
    SceneRow const* row = code == endSceneCode ? nullptr : findScene(table, code);
    if (row == nullptr) {
        return nullptr;
    }
    BuiltScene& built = scenes[static_cast<std::size_t>(row - table.data())];
    built.update(renderer, seconds, sync);
    return &built.scene();
}
