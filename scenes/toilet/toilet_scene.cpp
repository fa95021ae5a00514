#include "toilet_scene.h"

#include <memory>

#include <glm/vec3.hpp>

#include "model_looks.h"
#include "scene_declaration.h"
#include "shared_shaders.h"
#include "show_clock.h"
#include "text_overlay.h"

namespace {

// Texture coordinates over the screen with v = 0 at the top, scaled about the texture origin by a wave that
// runs across x and moves with time. A black texel whose neighbour 0.008 above on screen is ink takes the
// dark colour, which draws an edge under each letter; the letters draw in one light orange.
const TextOverlay queueText{
    R"glsl(
    vec2 p = vec2(position.x, -position.y);
    p = (p + 1.0) * 0.5;
    return p * (sin(position.x * 10.0 + time) * 0.04 + 1.0);)glsl",
    {0.0f, -0.008f},
    {0.58f, 0.30f, 0.10f},
    glm::vec3(0.85f, 0.44f, 0.16f),
    [](float y, float wave) { return (1.0f - y) * 0.5f * (wave * 0.04f + 1.0f); },
};

const glm::vec3 up(0.0f, 1.0f, 0.0f);
const glm::vec3 sideways(1.0f, 0.0f, 0.0f);

// The queue's text and its border; black is empty in both. The border is bound as the text's second
// picture, which the overlay does not sample: the text draws its own edge.
const PackImage textImage = screenImage("queue_main.dds", true);
const PackImage borderImage = screenImage("queue_border.dds", true);

// What the scene reads: the toilet and its lid, the text and its border, the camera tracks, "burger_rotate"
// and "lid_rotate".
const SceneDeclaration<ToiletScene>& toiletDeclaration() {
    static const SceneDeclaration<ToiletScene> declaration{
        .objects =
            {
                // Glazed porcelain: a tight bright highlight; the lid a softer, plastic one.
                {"toilet", toiletLook, 1.2f, 0.9f, 1.4f, 60.0f},
                {"toilet_lid", toiletLidLook, 1.2f, 0.9f, 0.6f, 20.0f},
            },
        .images = {textImage, borderImage},
        .camera = &ToiletScene::camera,
        .tracks = {{"burger_rotate", &ToiletScene::burgerRotate}, {"lid_rotate", &ToiletScene::lidRotate}},
    };
    return declaration;
}

// The breakdown's bathroom at night: a cool tiled teal fading to a deep blue-green, apart from the bottles'
// yellow before it and the burger's magenta after. Gamma-encoded, as the backdrop takes them.
constexpr glm::vec3 toiletBackdropInner(0.3f, 0.6f, 0.62f);
constexpr glm::vec3 toiletBackdropOuter(0.02f, 0.1f, 0.14f);

// A soft warm key from the camera's side and above, as a lamp by the door; a cool fill from the other side;
// a bright cold rim from behind that draws the bowl's and the lid's edges on the teal.
const std::vector<sceno::Light>& toiletLights() {
    static const std::vector<sceno::Light> lights = {
        {{2.5f, 3.0f, 3.0f}, {0.8f, 0.66f, 0.5f}, {0.9f, 0.85f, 0.75f}},
        {{-3.0f, 0.5f, 2.0f}, {0.12f, 0.2f, 0.24f}, {0.1f, 0.15f, 0.15f}},
        {{-1.0f, 2.5f, -3.0f}, {0.45f, 0.6f, 0.7f}, {1.2f, 1.3f, 1.4f}},
    };
    return lights;
}

}  // namespace

ToiletShader::ToiletShader(rendo::Renderer& renderer, float aspect)
    : EffectMaterial(renderer, textOverlayFragment(queueText).c_str(), {{"tex_color", 0}, {"tex_normal", 1}}),
      aspect(aspect) {}

ToiletScene::ToiletScene(rendo::Renderer& renderer, pack::Packfile const& pack, orvo::SyncDevice const& sync,
                         std::pair<int, int> resolution, sceno::SceneSettings const& settings) {
    scene.setSettings(renderer, settings);
    scene.init(renderer, resolution);
    useLetterboxChain(scene, renderer);
    useRadialBackdrop(scene, renderer, toiletBackdropInner, toiletBackdropOuter);

    addModelObjects(scene, renderer, pack, toiletDeclaration().objects);

    // The bowl carries the model's scale, so the lid's hinge position is in the bowl's scaled frame and the
    // lid pivots about it. The toilet group's half turn only lasts until the first update.
    auto& root = scene.getGraph();
    addNodes(root, {{"toilet", "", glm::vec3(0.0f), halfTurnAboutY, glm::vec3(1.0f)}});
    addNodes(*root.getNode("toilet"), {{"bowl", "toilet", {0.0f, 0.2f, 0.0f}, unrotated, glm::vec3(0.07f)}});
    addNodes(*root.getNode("toilet")->getNode("bowl"),
             {{"lid", "toilet_lid", {0.0f, 0.1f, -1.7f}, unrotated, glm::vec3(1.0f)}});

    addLights(scene, toiletLights());

    toiletDeclaration().fetchTracks(*this, sync);

    // At depth -1 the text reaches the near plane, so it passes the depth test in front of the toilet
    // whatever the drawing order.
    const rendo::Texture text = loadPackTexture(scene, renderer, pack, textImage);
    const rendo::Texture border = loadPackTexture(scene, renderer, pack, borderImage);
    addScroller(scene, renderer, "scroller", -1.0f, text, border,
                std::make_unique<ToiletShader>(renderer, aspectOf(resolution)), glm::vec3(0.0f),
                overlayArea(queueText, inkRows(pack, textImage), textImage.height, resolution.second));
}

SceneContent ToiletScene::content() {
    return toiletDeclaration().content();
}

void ToiletScene::update(rendo::Renderer&, double time, orvo::SyncDevice const& sync) {
    const double row = timeToRow(time);
    camera.update(scene, sync, row);
    const float spin = sync.getValue(burgerRotate, row);
    const float lid = sync.getValue(lidRotate, row);

    // The constants are the show's own (not 2 pi and pi): a unit of "burger_rotate" is a clockwise turn seen
    // from above, a unit of "lid_rotate" half a turn about the lid's hinge.
    const auto spinAngle = static_cast<float>(spin * -6.28);
    const auto lidAngle = static_cast<float>(lid * 3.14);
    sceno::Node* toilet = scene.getGraph().getNode("toilet");
    toilet->value.setOrientation(turn(spinAngle, up));
    toilet->getNode("bowl")->getNode("lid")->value.setOrientation(turn(lidAngle, sideways));
}
