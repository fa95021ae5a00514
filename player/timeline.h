// The show: every object that follows the music, built before the music starts, and the frame step that picks
// the scene the "scene" track names.
//
// main makes one Timeline right after the display and keeps it for the whole run; it is destroyed before the
// display. Construction order, which is also the reverse of destruction: sync device on "assets/sync", music
// player with "assets/house99.ogg" loaded (silent), asset pack "assets/assets.pack", then the Room, Bottle,
// Burger, People, Toilet and Credits scenes at the drawable size; then the music starts and the "scene" track
// is fetched. Every failure is an exception from the object concerned; nothing here catches.
#pragma once

#include <utility>

#include "bottle_scene.h"
#include "burger_scene.h"
#include "credits_scene.h"
#include "display.h"
#include "mixer.h"
#include "packfile.h"
#include "people_scene.h"
#include "room_scene.h"
#include "syncdevice.h"
#include "toilet_scene.h"

class Timeline {
  public:
    explicit Timeline(orvo::Display& display);

    // One frame after the clear: reads the music position once, turns it into a row, reads the "scene" track
    // there and updates and draws the scene of that code (4 Room, 5 Credits, 6 Bottle, 7 Burger, 8 Toilet,
    // 9 People). Returns false for the end code -1, before anything is drawn. Any other value draws nothing.
    bool frame(rendo::Renderer& renderer);

  private:
    // The music player, with its audio device open and the music loaded but not yet playing.
    struct LoadedMusic {
        explicit LoadedMusic(const char* path);
        Mixer mixer;
    };

    template <typename SceneType>
    void show(SceneType& shown, rendo::Renderer& renderer, double seconds) {
        shown.update(renderer, seconds, sync);
        shown.scene.draw(renderer, seconds);
    }

    orvo::SyncDevice sync;
    LoadedMusic music;
    pack::Packfile pack;
    std::pair<int, int> resolution;
    RoomScene room;
    BottleScene bottle;
    BurgerScene burger;
    PeopleScene people;
    ToiletScene toilet;
    CreditsScene credits;
    orvo::SyncTrack sceneTrack;
};
