#include "show_runtime.h"

#include "show_clock.h"

ShowRuntime::ShowRuntime(ShowLayout layout, ShowFiles::Music music)
    : showFiles(std::move(layout), music), track(showFiles.sync.getTrack(showclock::sceneTrackName)) {}

ShowFrame ShowRuntime::frameAt(double seconds) const {
    ShowFrame frame;
    frame.seconds = seconds;
    frame.row = timeToRow(seconds);
    frame.code = showFiles.sync.getValue(track, frame.row);
    return frame;
}

void ShowRuntime::buildScenes(rendo::Renderer& renderer, std::pair<int, int> sceneSize) {
    deleteScenes(renderer);
    resolution = sceneSize;
    output.reset();
    scenes = std::make_unique<SceneSet>(sceneTable(), SceneInputs{renderer, *showFiles.pack, showFiles.sync,
                                                                  resolution, playerFrameStyle, targets});
}

void ShowRuntime::buildScenes(rendo::Renderer& renderer, std::pair<int, int> outputSize, double renderScale) {
    buildScenes(renderer, sceno::scaledResolution(outputSize, renderScale));
    if (renderScale > 1.0) {
        output = outputSize;
        setOutputResolution(renderer);
    }
}

void ShowRuntime::setOutputResolution(rendo::Renderer& renderer) {
    if (!output) {
        return;
    }
    for (std::size_t i = 0; i < sceneTable().size(); ++i) {
        scenes->scene(i).scene().setOutputResolution(renderer, *output);
    }
}

void ShowRuntime::reloadAssets(rendo::Renderer& renderer) {
    auto freshPack = std::make_unique<pack::Packfile>(showFiles.layout.pack());
    auto fresh = std::make_unique<SceneSet>(sceneTable(), SceneInputs{renderer, *freshPack, showFiles.sync,
                                                                      resolution, playerFrameStyle, targets});
    if (scenes) {
        scenes->deleteGpuObjects(renderer);
    }
    scenes = std::move(fresh);
    showFiles.pack = std::move(freshPack);
    setOutputResolution(renderer);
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
