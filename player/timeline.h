// The show played: the show's runtime (show_runtime.h) opened with the music for the mixer to play, its
// scenes built before the music starts, and the frame step that reads the music's clock and draws the
// scene the "scene" track names.
//
// main makes one ShowTimeline right after the display and keeps it for the whole run; it is destroyed before
// the display. Construction order, which is also the reverse of destruction: the show's layout
// (show_layout.h), sync device on its track base, music player with the show's music loaded (silent), the
// asset pack (all three ShowFiles), the "scene" track, then every scene of the scene table (scene_table.h)
// in its order, at the drawable size times the render scale; then every scene is drawn once without being
// shown (SceneSet::drawEachOnce) and the music starts. Every failure is an exception from the object
// concerned; nothing here catches.
#pragma once

#include <utility>

#include "display.h"
#include "mixer.h"
#include "render_scale.h"
#include "scene_set.h"
#include "show_layout.h"
#include "show_runtime.h"
#include "syncdevice.h"

class ShowTimeline {
  public:
    // The render scale (0.25 to 2) scales the size the scenes render at; their last pass fills the window
    // (above 1, averaged down to it).
    // An automatic one is chosen after the scenes are drawn once (render_scale.h): each scene is timed over
    // five draws into the window's back buffer, and built again at the next step down while one does not fit
    // the frame budget; the choice is printed as one line on standard output before the music starts.
    // `music` is how the music plays (show_files.h): from its file by the mixer, as the show plays, or from
    // memory by the memory mixer, for the edit mode; either starts once the scenes are built.
    // `packSource` is how the pack is held (show_files.h): the file mapped, or a private copy of it for a
    // mode that goes on while the files are rebuilt under it.
    explicit ShowTimeline(orvo::Display& display, RenderScale renderScale = {},
                          ShowFiles::Music music = ShowFiles::Music::Played,
                          pack::Packfile::Source packSource = pack::Packfile::Source::MappedFile);

    // One frame after the clear, with Music::Played: reads the music position once, turns it into the
    // show's frame (ShowRuntime::frameAt) and updates and draws the scene of its code. Returns false for the
    // end code, before anything is drawn. Any other value draws nothing. Once the music has stopped, the show
    // cannot move on: a frame without the end code then throws std::runtime_error "the music ended before
    // the timeline did".
    bool frame(rendo::Renderer& renderer);

    // Builds the scenes again for a drawable of `drawable` pixels (times the render scale), after the
    // window's size changed: the old scenes and their GL objects go first, the music plays on. The new
    // scenes are drawn once, as at start-up. Failures are the scenes' own; the timeline is then unusable.
    void resize(rendo::Renderer& renderer, std::pair<int, int> drawable);

    // Builds the scenes again for a drawable of `drawable` pixels (times the render scale), from the pack
    // held or, with freshPack, from the show's models and pack as they are on disk now (the author ran the
    // build), for a show whose files may change under it (the edit mode): the new set is built first
    // (ShowRuntime::replaceScenes), so a model or pack that cannot be read throws its error and leaves the
    // old scenes showing, at the size they were built for; once built, the old set's GL objects go and the
    // new scenes are drawn once, as at start-up.
    void replaceScenes(rendo::Renderer& renderer, std::pair<int, int> drawable, bool freshPack);

    // The music's player: mixer with Music::Played (frame reads it), memoryMixer with Music::InMemory (the
    // edit mode steers it and swaps music in).
    Mixer& mixer() { return *show.files().mixer; }
    MemoryMixer& memoryMixer() { return *show.files().memoryMixer; }
    orvo::SyncDevice& syncDevice() { return show.files().sync; }
    SceneSet& sceneSet() { return show.sceneSet(); }
    const ShowLayout& showLayout() const { return show.files().layout; }
    // The runtime the frames are drawn through, for the edit mode's own frames.
    ShowRuntime& runtime() { return show; }
    // The "scene" track's value at music time `seconds` (ShowRuntime::frameAt).
    float codeAt(double seconds) const;

  private:
    ShowRuntime show;
    double renderScale;
};
