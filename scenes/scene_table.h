// The table of the show's scenes: each scene once, with its code on the "scene" track, its name, what it
// reads from the assets folder and how it is built. The player builds its scenes from it and picks the one a
// frame shows by code; the content tools, the asset check and the picture tool loop over it. Adding a scene
// is its own files plus one row in scene_table.cpp.
//
// The rows are in the order the player builds the scenes (and the reverse of the order it destroys them).
// Codes are distinct whole numbers other than the end code.
#pragma once

#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "arrangement_text.h"
#include "ostrel_scene.h"
#include "packfile.h"
#include "renderer.h"
#include "scene_content.h"
#include "sceno.h"
#include "show_clock.h"
#include "syncdevice.h"

// The value of the "scene" track that ends the show.
using showclock::endSceneCode;

// What every scene is built from. The pack and the sync device must outlive the scene.
struct SceneInputs {
    rendo::Renderer& renderer;
    pack::Packfile const& pack;
    orvo::SyncDevice const& sync;
    std::pair<int, int> resolution;  // the drawable size, width and height
    // How its frames are drawn (sceno::Scene::setFrameStyle), the scene's last constructor argument.
    sceno::FrameStyle frameStyle = sceno::FrameStyle::Complete;
    // What it shares with the other scenes built from the same inputs (sceno::SceneSettings): the render
    // targets of their passes, lent to whichever draws, and the pack textures they show, each uploaded
    // once. Null: the scene owns its own.
    std::shared_ptr<sceno::RenderTargets> targets = nullptr;
    std::shared_ptr<sceno::SharedTextures> textures = nullptr;

    // The settings its constructor is given.
    sceno::SceneSettings settings() const;
};

// One built scene, owned through its concrete type: destroying a BuiltScene runs that type's destructor,
// although the scene is reached through the OstrelScene base. Destroying it deletes no GL object; a scene
// rebuilt while the program runs is given deleteGpuObjects first. Move-only.
class BuiltScene {
  public:
    template <typename SceneType>
    explicit BuiltScene(std::unique_ptr<SceneType> built)
        : graph(&built->scene),
          object(built.release(), [](OstrelScene* scene) { delete static_cast<SceneType*>(scene); }) {}

    // The frame of one scene: its own update, then a draw of its scene graph, with the same time. With a
    // valid windowTarget, the commands aimed at the window draw into that frame buffer instead
    // (Renderer::render with a window target).
    void show(rendo::Renderer& renderer, double time, orvo::SyncDevice const& sync,
              rendo::FrameBuffer windowTarget = {}) {
        update(renderer, time, sync);
        if (windowTarget.isValid()) {
            renderer.render(graph->drawFrame(time), windowTarget);
        } else {
            graph->draw(renderer, time);
        }
    }
    // The first half of show, for a caller that draws the scene graph itself.
    void update(rendo::Renderer& renderer, double time, orvo::SyncDevice const& sync) {
        object->update(renderer, time, sync);
    }
    // Gives back every GL object the scene made: its own hook (OstrelScene::deleteExtraGpuObjects), then its
    // scene graph's objects (sceno::Scene::deleteGpuObjects). Afterwards the scene is only to be destroyed.
    void deleteGpuObjects(rendo::Renderer& renderer) {
        object->deleteExtraGpuObjects(renderer);
        graph->deleteGpuObjects(renderer);
    }
    sceno::Scene& scene() { return *graph; }

  private:
    sceno::Scene* graph;
    std::unique_ptr<OstrelScene, void (*)(OstrelScene*)> object;
};

struct SceneRow {
    float code;             // its value on the "scene" track
    std::string_view name;  // lower case, one word: used for file names ("room" gives room.png)
    SceneContent (*content)();
    BuiltScene (*build)(SceneInputs const& inputs);
};

// Every scene of the show, in the order of building.
std::span<const SceneRow> sceneTable();

// The row whose code is exactly `code` (no rounding: 4.5 between two keys of a linear track is no scene), or
// null. The end code is no row.
SceneRow const* findScene(std::span<const SceneRow> table, float code);

// A run of whole rows on which the "scene" track holds one code, as music times in seconds: from the first
// row of the run up to the row after its last.
struct SceneSpan {
    double start = 0.0;
    double end = 0.0;
};

// Rows searched for the show's spans: 20 minutes of music, longer than any show.
inline constexpr int sceneRowsSearched = int(20 * showclock::beatsPerMinute) * showclock::rowsPerBeat;

// Every span of `code` among rows 0 to rows - 1 of the "scene" track, in order; the search ends at the first
// row holding the end code. Empty when the code never appears.
std::vector<SceneSpan> findSceneSpans(orvo::SyncDevice const& sync, orvo::SyncTrack const& sceneTrack,
                                      float code, int rows = sceneRowsSearched);

// `count` music times spread evenly over the spans, each in the middle of its share: the frames a benchmark
// or a timing draws of a scene. The spans must not be empty.
std::vector<double> spreadOverSpans(std::vector<SceneSpan> const& spans, int count);

// Everything the show reads, each once: the union of every row's content plus the "scene" track, in table
// order. Throws std::logic_error when two scenes declare one pack entry at different sizes or roles.
SceneContent showContent(std::span<const SceneRow> table);

// What an arrangement of this show is held to: every track the table's scenes read (and the "scene" track)
// and every scene's code, so that a misspelt track or a code of no scene is an error at its line.
ArrangementRules arrangementRules(std::span<const SceneRow> table);
