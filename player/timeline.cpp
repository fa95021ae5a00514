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
      room(*display.getContext(), pack, sync, resolution),
      bottle(*display.getContext(), pack, sync, resolution),
      burger(*display.getContext(), pack, sync, resolution),
      people(*display.getContext(), pack, sync, resolution),
      toilet(*display.getContext(), pack, sync, resolution),
      credits(*display.getContext(), pack, resolution) {
    // Only now: loading must not eat into the timeline.
    music.mixer.playMusic();
    sceneTrack = sync.getTrack("scene");
}

bool Timeline::frame(rendo::Renderer& renderer) {
    const double seconds = music.mixer.getMusicPosition();
    const float code = sync.getValue(sceneTrack, timeToRow(seconds));
    // Exact comparisons: a value between keys of a linear track (4.5, say) is no scene.
    if (code == 4.0f) {
        show(room, renderer, seconds);
    } else if (code == 5.0f) {
        show(credits, renderer, seconds);
    } else if (code == 6.0f) {
        show(bottle, renderer, seconds);
    } else if (code == 7.0f) {
        show(burger, renderer, seconds);
    } else if (code == 8.0f) {
        show(toilet, renderer, seconds);
    } else if (code == 9.0f) {
        show(people, renderer, seconds);
    } else if (code == -1.0f) {
        return false;
    }
    return true;
}
