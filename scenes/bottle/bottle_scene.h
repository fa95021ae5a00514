// The Bottle scene (scene code 6): ten beer bottles travel around a small circle about (0, 0, 2), each
// spinning about the z axis, over the warm yellow-to-blue radial backdrop, with a line of text scrolling
// across the screen on a gently waving band, drawn by ScrollerShader. The bottles move with the music time
// alone; only the camera follows tracks.
//
// Call order: construct (after the renderer, pack and sync device exist; loads the bottle model, its label
// and the text image, builds the letterbox chain, the backdrop and the text material and fetches the camera
// tracks), then once a frame update followed by scene.draw with the same time. The bottle groups stand in a
// row until the first update places them on their circle, so always update before the first draw. The scene
// owns everything it built; the pack and the sync device must outlive it. Construction failures (a model,
// pack entry, shader or track) propagate and leave nothing drawn.
#pragma once

#include <utility>

#include "effect_material.h"
#include "ostrel_scene.h"
#include "packfile.h"
#include "renderer.h"
#include "scene_kit.h"
#include "sceno.h"
#include "syncdevice.h"

// The scrolling text: the colour texture over a band across the screen that scrolls sideways at 0.3 screen
// half-widths a second and waves vertically; black texels are holes, and a black texel whose neighbour 0.004
// back in both texture directions is not black shows in dark red, a drop shadow of the letters: the text
// overlay shader (text_overlay.h) with the scene's wave and colours. Made with `new` and owned by the
// "scroller" object.
class ScrollerShader : public EffectMaterial {
  public:
    explicit ScrollerShader(rendo::Renderer& renderer);
};

class BottleScene final : public OstrelScene {
  public:
    // Number of bottle groups: nodes "beer0" to "beer9".
    static constexpr int bottleCount = 10;

    BottleScene(rendo::Renderer& renderer, pack::Packfile const& pack, orvo::SyncDevice const& sync,
                std::pair<int, int> resolution, sceno::SceneSettings const& settings = {});
    // The bottle model with its label, the text image and the camera tracks.
    static SceneContent content();

    // The camera step, then every bottle group's place on the circle and its spin, from the time alone.
    void update(rendo::Renderer& renderer, double time, orvo::SyncDevice const& sync) override;

    sceno::Scene scene;
    CameraTracks camera;
};
