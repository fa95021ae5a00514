#include "effect_material.h"

#include "shared_shaders.h"

EffectMaterial::EffectMaterial(rendo::Renderer& renderer, float aspect, const char* fragmentSource)
    : sceno::Material(renderer, scroller_vert, fragmentSource, nullptr), aspect(aspect) {
    timeUniform = renderer.getUniform(program, "time");
}

rendo::UniformList EffectMaterial::getUniformCommands(glm::mat4 const&, sceno::DisplayObject const&,
                                                      sceno::DisplayListItem const&,
                                                      std::vector<sceno::Light> const&, double time) {
    return {{timeUniform, static_cast<float>(time)}};
}

rendo::UniformArrayList EffectMaterial::getUniformArrayCommands(sceno::DisplayObject const&,
                                                                sceno::DisplayListItem const&,
                                                                std::vector<sceno::Light> const&, double) {
    return {};
}
