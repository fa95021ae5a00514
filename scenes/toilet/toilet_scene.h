// The Toilet scene (scene code 8): a white toilet turning about its vertical axis while its lid swings open
// and shut, over a teal-to-deep-blue-green radial backdrop, with a wobbling line of text in front drawn by
// ToiletShader. "burger_rotate" drives the turn (one unit a clockwise turn seen from above) and "lid_rotate"
// the lid (half a turn a unit); the text moves with the draw time alone.
//
// Call order: construct (after the renderer, pack and sync device exist; loads the two models and the text
// images, builds the letterbox chain, the backdrop and the text material and fetches the tracks), then
// once a frame update followed by scene.draw with the same time. The first update replaces the turn that the
// toilet gets at construction, so always update before the first draw. The scene owns everything it built;
// the pack and the sync device must outlive it. Construction failures (a model, pack entry, shader or track)
// propagate and leave nothing drawn.
#pragma once

#include <utility>

#include "effect_material.h"
#include "ostrel_scene.h"
#include "packfile.h"
#include "renderer.h"
#include "scene_kit.h"
#include "sceno.h"
#include "syncdevice.h"

// The text overlay: the colour texture sampled over the whole screen with a sideways wave of scale, drawn in
// one light colour where the image is not black, in a dark colour where it is black but the texel just above
// on screen is not (an edge under each letter), and discarded elsewhere so the scene shows through: the text
// overlay shader (text_overlay.h) with the scene's wave and colours. Made with `new` and owned by the
// "scroller" display object. Sends ("tex_color", 0), ("tex_normal", 1) (the border picture's unit, which the
// overlay does not sample, so its handle is invalid and skipped), then ("time", the draw time as a float).
class ToiletShader : public EffectMaterial {
  public:
    // aspect (drawable width / height) is kept for the shader's callers; the overlay itself does not use it.
    ToiletShader(rendo::Renderer& renderer, float aspect);

    float aspect;
};

class ToiletScene final : public OstrelScene {
  public:
    ToiletScene(rendo::Renderer& renderer, pack::Packfile const& pack, orvo::SyncDevice const& sync,
                std::pair<int, int> resolution, sceno::SceneSettings const& settings = {});
    // The toilet and its lid, the text, the camera tracks, "burger_rotate" and "lid_rotate".
    static SceneContent content();

    // The camera step, then the toilet's turn from "burger_rotate" and the lid's from "lid_rotate", both read
    // at the time's row.
    void update(rendo::Renderer& renderer, double time, orvo::SyncDevice const& sync) override;

    sceno::Scene scene;
    CameraTracks camera;
    // Shared with the Burger scene, which reads it on its own.
    orvo::SyncTrack burgerRotate;
    orvo::SyncTrack lidRotate;
};
