// The show's scenes as the show's runtime holds them (show_runtime.h): every row of a scene table built once,
// and the frame step that picks the scene a "scene" track value names.
//
// Construction builds the rows' scenes in table order (all loading happens here) and, after each, lets go of
// the memory its loading no longer needs (the pack's pages it read, the heap it freed); destruction destroys
// them in the reverse order. A failure while building propagates after the scenes built so far have
// given back their GL objects (deleteGpuObjects) and are destroyed. The pack of the inputs must outlive the
// set.
//
// Textures: a pack picture that several of the set's scenes show is uploaded once, held by the set's own
// sceno::SharedTextures (in place of any the inputs name) and shown by each of them. Render targets: those of
// the inputs (SceneInputs::targets) when given, lent to the scene that draws, so that the set holds one
// scene's worth of targets and a replacement set borrows the very same ones.
//
// GL objects: the set's scenes own theirs, and the set the shared textures; destroying the set deletes none
// of them, which suits the end of the show (the GL context takes them all). A set replaced while the show
// runs (a new size, new models or pictures) gives them back first: deleteGpuObjects(renderer), then destroy
// the set, then build the next one, so that rebuilding any number of times holds no more GL objects or memory
// than one set.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "render_scale.h"
#include "scene_table.h"

// How the player's modes draw the scenes: only the pixels that are seen, the same pictures as the complete
// frame for less work.
inline constexpr sceno::FrameStyle playerFrameStyle = sceno::FrameStyle::SeenPixels;

class SceneSet {
  public:
    SceneSet(std::span<const SceneRow> table, SceneInputs const& inputs);
    ~SceneSet();
    SceneSet(const SceneSet&) = delete;
    SceneSet& operator=(const SceneSet&) = delete;

    // One frame for the scene code read at the music time `seconds`: the end code returns false before
    // anything is drawn; a code of a row updates and draws that row's scene (its own update, then its scene
    // graph's draw, both with `seconds`); any other value (4.5, 0, NaN) draws nothing. The comparisons are
    // exact.
    // A valid windowTarget takes the window's place (BuiltScene::show).
    bool frame(float code, rendo::Renderer& renderer, double seconds, orvo::SyncDevice const& sync,
               rendo::FrameBuffer windowTarget = {});

    // Draws every scene once, not to be seen, at the start of its first span on sceneTrack (at 0 when it has
    // none), into its own targets and windowTarget (invalid: the window's back buffer, which the frame loop
    // clears before it presents anything), then waits for the GL. The driver builds the code of a program
    // for its targets the first time it draws with them; done here, before the music starts, that work no
    // longer delays the first frames. Every update sets its scene from the time alone, so the frames that
    // follow are the same as without this.
    void drawEachOnce(rendo::Renderer& renderer, orvo::SyncDevice const& sync,
                      orvo::SyncTrack const& sceneTrack, rendo::FrameBuffer windowTarget = {});

    // Times every scene: `draws` draws of each (an update and a draw, the GL waited for before and after),
    // at music times spread over its spans on sceneTrack, into windowTarget as drawEachOnce does. Returns
    // each scene's median in table order.
    std::vector<SceneDrawTime> timeEach(rendo::Renderer& renderer, orvo::SyncDevice const& sync,
                                        orvo::SyncTrack const& sceneTrack, int draws,
                                        rendo::FrameBuffer windowTarget = {});

    // Deletes, through renderer, every GL object of every scene (BuiltScene::deleteGpuObjects), in the
    // reverse order of building, and the textures they shared; lent targets go back to their set. Then it
    // waits for the GL and returns the memory they held to the system.
    // Afterwards the set is only to be destroyed: its scenes no longer draw.
    void deleteGpuObjects(rendo::Renderer& renderer);

    // The scene built from row `index` of the table.
    BuiltScene& scene(std::size_t index) { return scenes.at(index); }
    // The first half of frame, for a caller that draws the frame itself (into a target of its own): the
    // scene of the code, after its own update at `seconds`; null for a code of no scene, the end code
    // included.
    sceno::Scene* update(float code, rendo::Renderer& renderer, double seconds, orvo::SyncDevice const& sync);

    // The pack textures the scenes share.
    sceno::SharedTextures const& sharedTextures() const { return *textures; }

  private:
    std::span<const SceneRow> table;
    std::shared_ptr<sceno::SharedTextures> textures = std::make_shared<sceno::SharedTextures>();
    std::vector<BuiltScene> scenes;  // scenes[i] is built from table[i]
};
