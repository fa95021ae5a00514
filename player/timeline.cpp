#include "timeline.h"

#include <cstdio>
#include <stdexcept>

#include "frame_loop.h"
#include "show_clock.h"

ShowTimeline::LoadedMusic::LoadedMusic(const std::string& path) {
    try {
        mixer.openAudio();
    } catch (const NoSoundDevice& error) {
        // Said so that a person over ssh or in a machine without sound knows the way out.
        throw std::runtime_error("no sound device (" + error.reason() +
                                 "); --silent plays the show without sound");
    }
    mixer.loadMusic(path.c_str());
}

ShowTimeline::ShowTimeline(orvo::Display& display, RenderScale scale)
    : layout(readShowLayout()),
      sync(layout.trackBase(), showclock::beatsPerMinute, showclock::rowsPerBeat),
      music(layout.music()),
      pack(std::make_unique<pack::Packfile>(layout.pack())),
      renderScale(scale.scale),
      resolution(sceno::scaledResolution(display.getResolution(), renderScale)) {
    rendo::Renderer& renderer = *display.getContext();
    scenes = std::make_unique<SceneSet>(sceneTable(),
                                        SceneInputs{renderer, *pack, sync, resolution, playerFrameStyle});
    sceneTrack = sync.getTrack(showclock::sceneTrackName);
    scenes->drawEachOnce(renderer, sync, sceneTrack);
    if (scale.automatic) {
        // Five draws a scene: an odd count, so that the median is one of them.
        const RenderScaleChoice choice = chooseRenderScale(
            [&](double step) {
                if (step != renderScale) {
                    renderScale = step;
                    resize(renderer, display.getResolution());
                }
                return scenes->timeEach(renderer, sync, sceneTrack, 5);
            },
            frameBudgetMs);
        std::printf("quillfen: %s\n", describeRenderScale(choice, frameBudgetMs).c_str());
        std::fflush(stdout);
    }
    // Only now: loading must not eat into the timeline.
    music.mixer.playMusic();
}

bool ShowTimeline::frame(rendo::Renderer& renderer) {
    // Asked before the position is read, so that a stopped music's last position is still looked at for the
    // end code.
    const bool playing = music.mixer.isPlaying();
    const double seconds = music.mixer.getMusicPosition();
    const float code = codeAt(seconds);
    if (!playing && code != endSceneCode) {
        throw std::runtime_error("the music ended before the timeline did");
    }
    return scenes->frame(code, renderer, seconds, sync);
}

float ShowTimeline::codeAt(double seconds) const {
    return sync.getValue(sceneTrack, timeToRow(seconds));
}

void ShowTimeline::resize(rendo::Renderer& renderer, std::pair<int, int> drawable) {
    // Two sets of scenes at once would hold the pack's textures twice on the GPU; the old set's GL objects
    // go first, or every resize would keep them until the context goes.
    scenes->deleteGpuObjects(renderer);
    scenes.reset();
    resolution = sceno::scaledResolution(drawable, renderScale);
    scenes = std::make_unique<SceneSet>(sceneTable(),
                                        SceneInputs{renderer, *pack, sync, resolution, playerFrameStyle});
    scenes->drawEachOnce(renderer, sync, sceneTrack);
}

void ShowTimeline::reloadAssets(rendo::Renderer& renderer) {
    auto freshPack = std::make_unique<pack::Packfile>(layout.pack());
    auto fresh = std::make_unique<SceneSet>(
        sceneTable(), SceneInputs{renderer, *freshPack, sync, resolution, playerFrameStyle});
    scenes->deleteGpuObjects(renderer);
    scenes = std::move(fresh);
    pack = std::move(freshPack);
    scenes->drawEachOnce(renderer, sync, sceneTrack);
}
