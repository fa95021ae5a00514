#include "timeline.h"

#include "tools.h"

Timeline::LoadedMusic::LoadedMusic(const char* path) {
    mixer.openAudio();
    mixer.loadMusic(path);
}

Timeline::Timeline(orvo::Display& display)
    : sync("assets/sync", 128.0, 16),
      music("assets/house99.ogg"),
      pack("assets/assets.pack"),
      resolution(display.getResolution()),
      scenes(sceneTable(), {*display.getContext(), pack, sync, resolution}) {
    // Only now: loading must not eat into the timeline.
    music.mixer.playMusic();
    sceneTrack = sync.getTrack("scene");
}

bool Timeline::frame(rendo::Renderer& renderer) {
    const double seconds = music.mixer.getMusicPosition();
    const float code = sync.getValue(sceneTrack, timeToRow(seconds));
    return scenes.frame(code, renderer, seconds, sync);
}
