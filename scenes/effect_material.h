// The time-only family of full-screen effect materials (the Bottle, Burger and People scrollers): the
// scroller vertex shader with a fragment shader of the scene's own, and one uniform command a draw, "time".
//
// Made with `new` and owned by the display object that uses it. The object's colour texture is bound to unit
// 0 by the scene draw; the fragment shader's `tex_color` sampler keeps its default unit 0.
#pragma once

#include "renderer.h"
#include "sceno.h"

class EffectMaterial : public sceno::Material {
  public:
    // aspect (drawable width / height) is kept but does not change the picture.
    EffectMaterial(rendo::Renderer& renderer, float aspect, const char* fragmentSource);

    // Exactly one command: ("time", the draw time as a float). Everything else passed in is ignored.
    rendo::UniformList getUniformCommands(glm::mat4 const& worldToView, sceno::DisplayObject const& object,
                                          sceno::DisplayListItem const& item,
                                          std::vector<sceno::Light> const& lights, double time) override;
    // Empty.
    rendo::UniformArrayList getUniformArrayCommands(sceno::DisplayObject const& object,
                                                    sceno::DisplayListItem const& item,
                                                    std::vector<sceno::Light> const& lights,
                                                    double time) override;

  private:
    float aspect;
    rendo::Uniform first;  // never resolved
    rendo::Uniform timeUniform;
};
