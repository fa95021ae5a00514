// The full-screen effect materials of the scenes (the text overlays of the Bottle, Burger, Toilet and People
// scenes and the Credits title): the scroller vertex shader with a fragment shader of the scene's own, and
// per draw the shader's fixed uniform values followed by "time".
//
// Made with `new` and owned by the display object that uses it. The object's colour texture is bound to unit
// 0 by the scene draw; a `tex_color` sampler that no fixed value names keeps its default unit 0.
#pragma once

#include "renderer.h"
#include "sceno.h"

class EffectMaterial : public sceno::Material {
  public:
    // Builds the program and looks up "time" and the name of each fixed value in it. A name the program lacks
    // keeps an invalid handle, whose command the renderer skips.
    EffectMaterial(rendo::Renderer& renderer, const char* fragmentSource,
                   sceno::NamedUniformValues const& fixedValues = {});

    // The fixed values in their order, then ("time", the draw time as a float); a program without a "time"
    // uniform (a picture that never moves) gets no time command. Everything else passed in is ignored.
    rendo::UniformList getUniformCommands(glm::mat4 const& worldToView, sceno::DisplayObject const& object,
                                          sceno::DisplayListItem const& item,
                                          std::vector<sceno::Light> const& lights, double time) override;
    // Empty.
    rendo::UniformArrayList getUniformArrayCommands(sceno::DisplayObject const& object,
                                                    sceno::DisplayListItem const& item,
                                                    std::vector<sceno::Light> const& lights,
                                                    double time) override;

  private:
    rendo::UniformList fixedUniforms;
    rendo::Uniform timeUniform;
};
