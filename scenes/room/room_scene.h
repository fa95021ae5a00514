// The Room scene (scene code 4): a living room with two sofas, two people, a coffee table with bottles and
// burger boxes, a television on its stand and two potted plants. Nothing in the room moves: update only
// points the camera along the six camera tracks, and the television's picture flickers by itself through
// TvMaterial, which reads the draw time.
//
// Call order: construct (after the renderer, pack and sync device exist; loads every model and texture,
// builds the materials and the letterbox chain and fetches the tracks), then once a frame update followed by
// scene.draw with the same time. The scene owns everything it built; the pack and the sync device must
// outlive it. Construction failures (a model, pack entry, shader or track) propagate and leave nothing drawn.
#pragma once

#include <utility>
#include <vector>

#include "ostrel_scene.h"
#include "packfile.h"
#include "renderer.h"
#include "scene_kit.h"
#include "sceno.h"
#include "syncdevice.h"

// The television's material: the standard lit material, except that the emissive picture is sampled with a
// per-fragment horizontal jitter during the second half of every 4/3 s cycle of the music time. Where the
// unshifted picture is black (the set's frame) nothing changes, so the tear stays on the screen.
// Made with `new` and owned by the "tv" display object.
class TvMaterial : public sceno::Material {
  public:
    // aspect (drawable width / height) sets the projection, as for the standard lit material.
    TvMaterial(rendo::Renderer& renderer, float aspect);

    // Sixteen commands: the standard lit material's fifteen in its order, then ("time", the draw time as a
    // float).
    rendo::UniformList getUniformCommands(glm::mat4 const& worldToView, sceno::DisplayObject const& object,
                                          sceno::DisplayListItem const& item,
                                          std::vector<sceno::Light> const& lights, double time) override;
    // light_position, light_diffuse, light_specular: eight entries each, zero beyond the given lights; lights
    // past the eighth are not sent.
    rendo::UniformArrayList getUniformArrayCommands(sceno::DisplayObject const& object,
                                                    sceno::DisplayListItem const& item,
                                                    std::vector<sceno::Light> const& lights,
                                                    double time) override;

  private:
    float aspect;
    sceno::LitUniforms lit;
    rendo::Uniform timeUniform;
};

class RoomScene final : public OstrelScene {
  public:
    RoomScene(rendo::Renderer& renderer, pack::Packfile const& pack, orvo::SyncDevice const& sync,
              std::pair<int, int> resolution, sceno::SceneSettings const& settings = {});
    // Every model of the room with its textures, the camera tracks and "debug".
    static SceneContent content();

    // The camera step only: eye and target from the camera tracks at the time's row, up (0, 1, 0).
    void update(rendo::Renderer& renderer, double time, orvo::SyncDevice const& sync) override;

    sceno::Scene scene;
    CameraTracks camera;
    // Fetched so that the show's track set stays complete; nothing reads it.
    orvo::SyncTrack debug;
};
