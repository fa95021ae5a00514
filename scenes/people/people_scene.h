// The People scene (scene code 9): a sofa on its legs with the same person seated twice, one wearing a hat
// and one glasses, in front of a radial yellow-to-teal backdrop, with a waving text banner ("pants.dds")
// that casts a flat teal drop shadow, drawn by PScrollerShader. The camera orbits the vertical axis through
// the origin (camera_pos_x the angle in units of 3.14 rad, camera_pos_y the height, camera_pos_z the radius)
// and looks at the target tracks; "hat_r" tilts the hat and the glasses back and forth.
//
// Call order: construct (after the renderer, pack and sync device exist; loads every model and texture,
// builds the letterbox chain, the backdrop and the banner material and fetches the tracks), then once a frame
// update followed by scene.draw with the same time. The scene owns everything it built; the pack and the
// sync device must outlive it. Construction failures (a model, pack entry, shader or track) propagate and
// leave nothing drawn.
#pragma once

#include <utility>

#include "effect_material.h"
#include "ostrel_scene.h"
#include "packfile.h"
#include "renderer.h"
#include "scene_kit.h"
#include "sceno.h"
#include "syncdevice.h"

// The banner: the colour texture over the screen, stretched and shifted vertically by a wave running along x
// with the draw time; black texels are holes, and a black texel whose neighbour 0.004 back in both texture
// directions is not black shows as the flat teal shadow: the text overlay shader (text_overlay.h) with the
// scene's wave and colours. Made with `new` and owned by the "scroller" object.
class PScrollerShader : public EffectMaterial {
  public:
    explicit PScrollerShader(rendo::Renderer& renderer);
};

class PeopleScene final : public OstrelScene {
  public:
    PeopleScene(rendo::Renderer& renderer, pack::Packfile const& pack, orvo::SyncDevice const& sync,
                std::pair<int, int> resolution, sceno::SceneSettings const& settings = {});
    // The sofa, its legs, the person, hat and glasses, the banner image, the camera tracks and "hat_r".
    static SceneContent content();

    // The orbiting camera, then the tilt of "ukko1_hat" and "ukko2_glasses" from "hat_r", all read at the
    // time's row.
    void update(rendo::Renderer& renderer, double time, orvo::SyncDevice const& sync) override;

    sceno::Scene scene;
    CameraTracks camera;
    orvo::SyncTrack hatR;
};
