/*
 * Reads the scene track at a music time, hands the resulting frame to the current set of scenes,
 * and swaps that set for another. The swap has two orders: buildScenes lets the old set go first,
 * while replaceWith completes the new one and only then changes the runtime's state. resolution
 * and output follow the set, because reloadAssets builds from them again. The drawing calls
 * dereference scenes unchecked, so a build must have succeeded before them.
 */
#include "show_runtime.h"

#include "show_clock.h"

// showFiles is declared before track in the class, so the sync device exists when getTrack is
// called on it.
ShowRuntime::ShowRuntime(ShowLayout layout, ShowFiles::Music music, pack::Packfile::Source packSource)
    : showFiles(std::move(layout), music, packSource),
      track(showFiles.sync.getTrack(showclock::sceneTrackName)) {}

ShowFrame ShowRuntime::frameAt(double seconds) const {
    ShowFrame frame;
    frame.seconds = seconds;
    frame.row = timeToRow(seconds);
    frame.code = showFiles.sync.getValue(track, frame.row);
    return frame;
}

void ShowRuntime::buildScenes(rendo::Renderer& renderer, std::pair<int, int> sceneSize) {
    // Nothing is restored if the building below throws: scenes is then null, and a build must
    // succeed before the next draw.
    deleteScenes(renderer);
    resolution = sceneSize;
    // These scenes draw at their own size; an output left from an earlier build would be applied
    // to them by reloadAssets.
    output.reset();
    scenes = std::make_unique<SceneSet>(sceneTable(), SceneInputs{renderer, *showFiles.pack, showFiles.sync,
                                                                  resolution, playerFrameStyle, targets});
}

void ShowRuntime::buildScenes(rendo::Renderer& renderer, std::pair<int, int> outputSize, double renderScale) {
    buildScenes(renderer, sceno::scaledResolution(outputSize, renderScale));
    if (renderScale > 1.0) {
        output = outputSize;
        setOutputResolution(*scenes, renderer, output);
    }
}

void ShowRuntime::setOutputResolution(SceneSet& set, rendo::Renderer& renderer,
                                      std::optional<std::pair<int, int>> outputSize) {
    if (!outputSize) {
        return;
    }
    for (std::size_t i = 0; i < sceneTable().size(); ++i) {
        set.scene(i).scene().setOutputResolution(renderer, *outputSize);
    }
}

void ShowRuntime::reloadAssets(rendo::Renderer& renderer) {
    replaceWith(renderer, showFiles.openPack(), resolution, output);
}

void ShowRuntime::replaceScenes(rendo::Renderer& renderer, std::pair<int, int> outputSize, double renderScale,
                                bool freshPack) {
    replaceWith(renderer, freshPack ? showFiles.openPack() : nullptr,
                sceno::scaledResolution(outputSize, renderScale),
                renderScale > 1.0 ? std::optional(outputSize) : std::nullopt);
}

void ShowRuntime::replaceWith(rendo::Renderer& renderer, std::unique_ptr<pack::Packfile> freshPack,
                              std::pair<int, int> sceneSize, std::optional<std::pair<int, int>> outputSize) {
    // Refers to the pack itself, not to the pointer, so it stays good when freshPack is moved into
    // showFiles.
    const pack::Packfile& pack = freshPack ? *freshPack : *showFiles.pack;
    auto fresh = std::make_unique<SceneSet>(
        sceneTable(), SceneInputs{renderer, pack, showFiles.sync, sceneSize, playerFrameStyle, targets});
    // The SceneSet constructor gives back its GL objects when it throws, but destroying a complete
    // set does not, so a failure in this step needs the explicit delete.
    try {
        setOutputResolution(*fresh, renderer, outputSize);
    } catch (...) {
        fresh->deleteGpuObjects(renderer);
        throw;
    }
    if (scenes) {
        scenes->deleteGpuObjects(renderer);
    }
    // Destroys the old set while the pack it was built from is still held; the pack may be
    // replaced only after this.
    scenes = std::move(fresh);
    resolution = sceneSize;
    output = outputSize;
    if (freshPack) {
        showFiles.pack = std::move(freshPack);
    }
}

void ShowRuntime::deleteScenes(rendo::Renderer& renderer) {
    if (scenes) {
        scenes->deleteGpuObjects(renderer);
        scenes.reset();
    }
}

bool ShowRuntime::draw(ShowFrame const& frame, rendo::Renderer& renderer, rendo::FrameBuffer windowTarget) {
    return scenes->frame(frame.code, renderer, frame.seconds, showFiles.sync, windowTarget);
}

sceno::Scene* ShowRuntime::update(ShowFrame const& frame, rendo::Renderer& renderer) {
    return scenes->update(frame.code, renderer, frame.seconds, showFiles.sync);
}

void ShowRuntime::drawEachOnce(rendo::Renderer& renderer, rendo::FrameBuffer windowTarget) {
    scenes->drawEachOnce(renderer, showFiles.sync, track, windowTarget);
}

std::vector<SceneDrawTime> ShowRuntime::timeEach(rendo::Renderer& renderer, int draws,
                                                 rendo::FrameBuffer windowTarget) {
    return scenes->timeEach(renderer, showFiles.sync, track, draws, windowTarget);
}
