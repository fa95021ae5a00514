// The Credits scene (scene code 5): the title picture "title.dds" stretched over the whole drawable, through
// the scene's default copy-and-gamma chain. No models, lights, camera or tracks; update does nothing.
#pragma once

#include <utility>

#include "ostrel_scene.h"
#include "packfile.h"
#include "sceno.h"

// Draws the object's colour texture over the window, top row of the image at the top, sending no uniform.
class CreditsShader : public sceno::Material {
  public:
    CreditsShader(rendo::Renderer& renderer, float aspect);

    rendo::UniformList getUniformCommands(glm::mat4 const& worldToView, sceno::DisplayObject const& object,
                                          sceno::DisplayListItem const& item,
                                          std::vector<sceno::Light> const& lights, double time) override;
    rendo::UniformArrayList getUniformArrayCommands(sceno::DisplayObject const& object,
                                                    sceno::DisplayListItem const& item,
                                                    std::vector<sceno::Light> const& lights,
                                                    double time) override;

  private:
    float aspect;
    rendo::Uniform uniform;  // never resolved
};

class CreditsScene final : public OstrelScene {
  public:
    CreditsScene(rendo::Renderer& renderer, pack::Packfile const& pack, std::pair<int, int> resolution);
    // The title picture only.
    static SceneContent content();
    void update(rendo::Renderer& renderer, double time, orvo::SyncDevice const& sync) override;

    sceno::Scene scene;
};
