// The Credits scene (scene code 5): the title picture "title.dds" stretched over the whole drawable, through
// the scene's default copy-and-gamma chain. No models, lights, camera or tracks; update does nothing.
#pragma once

#include <utility>

#include "effect_material.h"
#include "ostrel_scene.h"
#include "packfile.h"
#include "sceno.h"

// Draws the object's colour texture over the window, top row of the image at the top, sending no uniform:
// its shader reads no time. Made with `new` and owned by the "obj" display object.
class CreditsShader : public EffectMaterial {
  public:
    explicit CreditsShader(rendo::Renderer& renderer);
};

class CreditsScene final : public OstrelScene {
  public:
    CreditsScene(rendo::Renderer& renderer, pack::Packfile const& pack, std::pair<int, int> resolution,
                 sceno::SceneSettings const& settings = {});
    // The title picture only.
    static SceneContent content();
    void update(rendo::Renderer& renderer, double time, orvo::SyncDevice const& sync) override;

    sceno::Scene scene;
};
