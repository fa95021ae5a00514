// The Burger scene (scene code 7): a burger box turns and tilts over an electric-blue radial backdrop, its
// lid swings open, and the burger inside comes apart into its seven layers (buns, two steaks, two cheese
// slices), which rise and tumble; a full-screen text image on a waving band, drawn by BurgerShader, is
// switched on and off. Everything moves by tracks: "burger_rotate" turns the box about y (-6.28 rad a unit),
// "burger_pitch" tilts it about x (-3.14 rad a unit), "box_open" swings the lid (3.14 rad a unit),
// "burger_open" is the height the top bun rises to, "burger_random" how far the layers tumble, and
// "burger_text" shows the text while it is above 0. High above the set hangs "night", the lid's shape
// eight times as large and black under any light, which the outro's camera rises under to end the show.
//
// Call order: construct (after the renderer, pack and sync device exist; loads the seven models, the lid's
// texture and the text image, builds the letterbox chain, the backdrop and the text material and fetches the
// tracks), then once a frame update followed by scene.draw with the same time. Until the first update the
// box shows its construction half turn and the text is hidden. The scene owns everything it built; the pack
// and the sync device must outlive it. Construction failures (a model, pack entry, shader or track)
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

// The text overlay: the colour texture as a mask over the whole screen, upright, on a band that waves
// vertically along x with the draw time. Where the image is not black it draws a warm white, where it is
// black but the texel 0.004 above on screen is not it draws a near-black navy edge, and elsewhere it is a
// hole; the image's own colours are never shown: the text overlay shader (text_overlay.h) with the scene's
// wave and colours. Made with `new` and owned by the "scroller" object.
class BurgerShader : public EffectMaterial {
  public:
    explicit BurgerShader(rendo::Renderer& renderer);
};

class BurgerScene final : public OstrelScene {
  public:
    BurgerScene(rendo::Renderer& renderer, pack::Packfile const& pack, orvo::SyncDevice const& sync,
                std::pair<int, int> resolution, sceno::SceneSettings const& settings = {});
    // The box, the burger's layers, the text image, the camera tracks and the six tracks of the burger.
    static SceneContent content();

    // The camera step, then the box's turn and tilt, the lid, the layers' heights and tumbles and the text's
    // visibility, all read at the time's row.
    void update(rendo::Renderer& renderer, double time, orvo::SyncDevice const& sync) override;

    sceno::Scene scene;
    CameraTracks camera;
    orvo::SyncTrack burgerRotate;
    orvo::SyncTrack burgerPitch;
    orvo::SyncTrack boxOpen;
    orvo::SyncTrack burgerOpen;
    orvo::SyncTrack burgerRandom;
    orvo::SyncTrack burgerText;
};
