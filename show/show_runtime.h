// The show as every mode runs it: its files (show_files.h), the scene track, and the scenes built from them
// (scene_set.h), with the one step that turns a music time into what a frame shows. The play timeline, the
// edit mode, the export modes and the benchmark each keep only what is theirs (the clock they read, pacing,
// the transport, encoding, timing) and go through this for the rest.
//
// Call order: construct (opens the files, then takes the scene track's handle); buildScenes once a renderer
// exists, at the size the scenes render at; then every frame frameAt(seconds) once, and draw (or update,
// for a caller that draws the scene's commands itself) with that frame. buildScenes again (a new size),
// replaceScenes or reloadAssets replace the scenes; deleteScenes gives their GL objects back and destroys
// them, releaseScenes destroys them without (the GL context is about to take everything). frameAt needs no
// scenes: the export counts its frames before any are built.
//
// Ownership: the runtime owns the files and the scenes; the scenes are destroyed before the files, and must
// go before the renderer they were built on (releaseScenes, or the runtime's end). Failures are those of
// the parts, propagated; nothing here catches.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "render_scale.h"
#include "scene_set.h"
#include "show_files.h"

// The colour every frame is cleared to before its scene draws, for the callers that take it as one value.
inline constexpr std::array<float, 3> showClearColor{sceno::clearLevel, sceno::clearLevel, sceno::clearLevel};

// What one frame shows, read once from the clock: the music time, its row on the show clock (timeToRow) and
// the scene track's value at that row.
struct ShowFrame {
    double seconds = 0.0;
    double row = 0.0;
    float code = 0.0f;

    // The end code: the show is over, nothing is drawn.
    bool ends() const { return code == endSceneCode; }
};

class ShowRuntime {
  public:
    explicit ShowRuntime(ShowLayout layout = readShowLayout(),
                         ShowFiles::Music music = ShowFiles::Music::NotOpened,
                         pack::Packfile::Source packSource = pack::Packfile::Source::MappedFile);
    ShowRuntime(const ShowRuntime&) = delete;
    ShowRuntime& operator=(const ShowRuntime&) = delete;

    // The frame at music time `seconds`: its row and the scene track's value there.
    ShowFrame frameAt(double seconds) const;

    // Builds every scene of the scene table for `resolution` (the drawable size times the render scale),
    // drawn as the player draws (playerFrameStyle), their passes drawn through the runtime's one set of
    // render targets; scenes built before give back their GL objects first, so that two sets never hold
    // the pack's textures at once.
    void buildScenes(rendo::Renderer& renderer, std::pair<int, int> resolution);
    // The same for an output (the window, or a capture's target) of `output` pixels at render scale
    // `renderScale`: the scenes are built at sceno::scaledResolution(output, renderScale), and above 1 each
    // averages its picture down to the output (sceno::Scene::setOutputResolution). At 1 and below, exactly
    // buildScenes(renderer, sceno::scaledResolution(output, renderScale)).
    void buildScenes(rendo::Renderer& renderer, std::pair<int, int> output, double renderScale);
    // Builds the scenes again from the pack as it is on disk now, at the same size: the new pack and scenes
    // come first, so a pack or model that cannot be read throws its error and leaves the old scenes in
    // place; once built, the old scenes' GL objects go, then the old pack. The old and the new scenes
    // borrow the same render targets: only the textures exist twice while the new ones are built.
    void reloadAssets(rendo::Renderer& renderer);
    // The scenes built again for an output of `output` pixels at `renderScale`, as buildScenes(renderer,
    // output, renderScale) builds them, but the new set complete before the old one goes, as reloadAssets
    // does: from the pack held now, or with `freshPack` from the pack as it is on disk now. Any failure
    // throws and leaves the old scenes, their size and their pack in place. For a show whose files may have
    // changed since the scenes were built (the edit mode): while the two sets are both there, the GL holds
    // the scenes' objects twice.
    void replaceScenes(rendo::Renderer& renderer, std::pair<int, int> output, double renderScale,
                       bool freshPack);
    // Gives back the scenes' GL objects and destroys them (SceneSet::deleteGpuObjects); none: nothing.
    void deleteScenes(rendo::Renderer& renderer);
    // Destroys the scenes, leaving their GL objects to the context.
    void releaseScenes() { scenes.reset(); }

    // The scene of the frame's code, updated and drawn at the frame's time (SceneSet::frame): false for the
    // end code, before anything is drawn; nothing drawn for a code of no scene. A valid windowTarget takes
    // the window's place.
    bool draw(ShowFrame const& frame, rendo::Renderer& renderer, rendo::FrameBuffer windowTarget = {});
    // The scene of the frame's code after its update, for a caller that draws its commands itself; null for
    // the end code and a code of no scene.
    sceno::Scene* update(ShowFrame const& frame, rendo::Renderer& renderer);

    // Every scene drawn once, unseen, into windowTarget (SceneSet::drawEachOnce).
    void drawEachOnce(rendo::Renderer& renderer, rendo::FrameBuffer windowTarget = {});
    // Every scene timed over `draws` draws (SceneSet::timeEach).
    std::vector<SceneDrawTime> timeEach(rendo::Renderer& renderer, int draws,
                                        rendo::FrameBuffer windowTarget = {});

    ShowFiles& files() { return showFiles; }
    const ShowFiles& files() const { return showFiles; }
    const orvo::SyncTrack& sceneTrack() const { return track; }
    // The scenes as built last; buildScenes must have been called.
    SceneSet& sceneSet() { return *scenes; }
    // The size the scenes were built for.
    std::pair<int, int> sceneResolution() const { return resolution; }
    // The render targets every scene built here draws through, lent to the one that draws.
    sceno::RenderTargets const& renderTargets() const { return *targets; }

  private:
    ShowFiles showFiles;
    orvo::SyncTrack track;
    // Gives each scene of `set` its downsample to `outputSize` (none: the scenes are not larger).
    static void setOutputResolution(SceneSet& set, rendo::Renderer& renderer,
                                    std::optional<std::pair<int, int>> outputSize);
    // The one way of replacing built scenes by new ones (reloadAssets, replaceScenes): the set for
    // `sceneSize`, averaged down to `outputSize` when it has one, from `freshPack` (null: the pack held),
    // is built before the old set gives back its GL objects.
    void replaceWith(rendo::Renderer& renderer, std::unique_ptr<pack::Packfile> freshPack,
                     std::pair<int, int> sceneSize, std::optional<std::pair<int, int>> outputSize);

    std::pair<int, int> resolution{0, 0};
    // The output the scenes average down to; none: they draw the window directly.
    std::optional<std::pair<int, int>> output;
    // Before the scenes, which give their targets back to it when they go.
    std::shared_ptr<sceno::RenderTargets> targets = std::make_shared<sceno::RenderTargets>();
    std::unique_ptr<SceneSet> scenes;
};
