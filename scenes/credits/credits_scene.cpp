#include "credits_scene.h"

#include <memory>

#include "scene_declaration.h"
#include "scene_kit.h"

namespace {

// Clip position (x, y) samples the image at ((x + 1) / 2, (1 - y) / 2): the window's top-left corner shows
// the image's first texel, so the picture is upright and stretched to the drawable.
constexpr char credits_frag[] = R"glsl(#version 450
in vec2 position;
out vec4 outputColor;
uniform sampler2D tex_color;
void main() {
    vec2 p = position;
    p.y = 1.0 - p.y;
    p = p * 0.5;
    p = p + vec2(0.5, 0.0);
    vec3 col = texture(tex_color, p).rgb;
    outputColor = vec4(pow(col, vec3(2.2)), 1.0);
}
)glsl";

// The title over the whole drawable; black is part of the picture.
const PackImage titleImage = screenImage("title.dds", false);

// What the scene reads: the title alone.
const SceneDeclaration<CreditsScene>& creditsDeclaration() {
    static const SceneDeclaration<CreditsScene> declaration{.images = {titleImage}};
    return declaration;
}

}  // namespace

CreditsShader::CreditsShader(rendo::Renderer& renderer) : EffectMaterial(renderer, credits_frag) {}

CreditsScene::CreditsScene(rendo::Renderer& renderer, pack::Packfile const& pack,
                           std::pair<int, int> resolution, sceno::SceneSettings const& settings) {
    scene.setSettings(renderer, settings);
    scene.init(renderer, resolution);
    sceno::DisplayObject picture{};
    picture.vertexArray = createScreenTriangle(renderer, 0.0f);
    picture.colorTexture = loadPackTexture(scene, renderer, pack, titleImage);
    picture.material = std::make_unique<CreditsShader>(renderer);
    scene.addObject("obj", std::move(picture));
    addNodes(scene.getGraph(), {{"obj", "obj", glm::vec3(0.0f), unrotated, glm::vec3(1.0f)}});
}

SceneContent CreditsScene::content() {
    return creditsDeclaration().content();
}

void CreditsScene::update(rendo::Renderer&, double, orvo::SyncDevice const&) {}
