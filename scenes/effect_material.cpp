/*
 * Draws with a caller's fragment shader under the shared scroller_vert; uniforms are looked up
 * once, at construction, and their values sent on each getUniformCommands call.
 */
#include "effect_material.h"

#include "shared_shaders.h"

// The base is built first, so program exists when "time" is looked up.
EffectMaterial::EffectMaterial(rendo::Renderer& renderer, const char* fragmentSource,
                               sceno::NamedUniformValues const& fixedValues)
    : sceno::Material(renderer, scroller_vert, fragmentSource, nullptr),
      timeUniform(renderer.getUniform(program, "time")) {
    for (const auto& [name, value] : fixedValues) {
        fixedUniforms.emplace_back(renderer.getUniform(program, name), value);
    }
}

rendo::UniformList EffectMaterial::getUniformCommands(glm::mat4 const&, sceno::DisplayObject const&,
                                                      sceno::DisplayListItem const&,
                                                      std::vector<sceno::Light> const&, double time) {
    // A copy, so the time appended below does not pile up in fixedUniforms call after call.
    rendo::UniformList commands = fixedUniforms;
    // A shader that reads no time, such as CreditsShader's, gets only its fixed values.
    if (timeUniform.isValid()) {
        commands.emplace_back(timeUniform, static_cast<float>(time));
    }
    return commands;
}

rendo::UniformArrayList EffectMaterial::getUniformArrayCommands(sceno::DisplayObject const&,
                                                                sceno::DisplayListItem const&,
                                                                std::vector<sceno::Light> const&, double) {
    return {};
}
