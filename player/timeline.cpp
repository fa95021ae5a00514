#include "timeline.h"

#include <stdexcept>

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
    // Asked before the position is read, so that a stopped music's last position is still looked at for the
    // end code.
    const bool playing = music.mixer.isPlaying();
    const double seconds = music.mixer.getMusicPosition();
    const float code = sync.getValue(sceneTrack, timeToRow(seconds));
    if (!playing && code != endSceneCode) {
        throw std::runtime_error("the music ended before the timeline did");
    }
    return scenes.frame(code, renderer, seconds, sync);
}
