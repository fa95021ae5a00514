#include "bottle_scene.h"

#include <cmath>
#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "model_looks.h"
#include "scene_declaration.h"
#include "shared_shaders.h"
#include "show_clock.h"
#include "text_overlay.h"

namespace {

// The screen's height maps to texture heights 0.55 (top) to -0.45 (bottom, wrapping), scaled about the top
// edge by a wave that runs along x; the scroll wraps every two half-widths, so one copy of the image spans
// the screen at any time. The letters keep their own colours over a dark red shadow.
const TextOverlay scrollingText{
    R"glsl(
    vec2 p = position;
    p.y = 1.0 - p.y;
    p.y = p.y * (1.0 + 0.1 * sin(3.0 * position.x + 0.3 * time));
    p.x = mod(p.x + 0.3 * time, 2.0) - 1.0;
    p = p * 0.5 + vec2(0.5, -0.5);
    p.y = p.y + 0.05;
    return p;)glsl",
    {-0.004f, -0.004f},
    {0.57f, 0.07f, 0.17f},
    std::nullopt,
    [](float y, float wave) { return (1.0f - y) * (1.0f + 0.1f * wave) * 0.5f - 0.5f + 0.05f; },
};

// Angular spacing of the groups: the show's 0.628, a little less than a tenth of a turn, so the last gap
// (beer9 to beer0) is slightly wider than the others.
constexpr double spacing = 0.628;
// Radians a second along the circle, from +x towards +z.
constexpr double travelRate = 0.5;
// The circle lies in the plane y = 0 around (0, 0, circleCentreZ).
constexpr double circleRadius = 0.5;
constexpr double circleCentreZ = 2.0;
const glm::vec3 spinAxis(0.0f, 0.0f, 1.0f);

std::string groupName(int i) {
    return "beer" + std::to_string(i);
}

// The scrolling text's image: square, like the model textures; black is empty.
const PackImage textImage{"unlimited.dds", modelTextureSize, modelTextureSize, ImageRole::Image, true};

// What the scene reads: the bottle, the text and the camera tracks.
const SceneDeclaration<BottleScene>& bottleDeclaration() {
    static const SceneDeclaration<BottleScene> declaration{
        // Brown glass under a paper label: a small, bright glint that reads as glass, which the matte label
        // shows only where it faces the key head on.
        .objects = {{"beer", beerLook, 0.5f, 1.4f, 1.6f, 60.0f}},
        .images = {textImage},
        .camera = &BottleScene::camera,
    };
    return declaration;
}

}  // namespace

ScrollerShader::ScrollerShader(rendo::Renderer& renderer)
    : EffectMaterial(renderer, textOverlayFragment(scrollingText).c_str()) {}

BottleScene::BottleScene(rendo::Renderer& renderer, pack::Packfile const& pack, orvo::SyncDevice const& sync,
                         std::pair<int, int> resolution, sceno::SceneSettings const& settings) {
    scene.setSettings(renderer, settings);
    scene.init(renderer, resolution);
    useLetterboxChain(scene, renderer);
    // Warm yellow in the middle fading to dark blue.
    useRadialBackdrop(scene, renderer, glm::vec3(0.865f, 0.728f, 0.562f), backdrop_blue);

    addModelObjects(scene, renderer, pack, bottleDeclaration().objects);
    // At depth -1 the text reaches the near plane, so it passes the depth test in front of the bottles
    // whatever the drawing order.
    addScroller(scene, renderer, "scroller", -1.0f, loadPackTexture(scene, renderer, pack, textImage),
                rendo::Texture(), std::make_unique<ScrollerShader>(renderer), glm::vec3(0.0f, 0.0f, -3.0f),
                overlayArea(scrollingText, inkRows(pack, textImage), textImage.height, resolution.second));

    // Each bottle hangs 4 units (0.16 after the group's scale) below its group's origin, so the group's spin
    // swings it around that origin. The row of group positions is replaced by the first update.
    auto& root = scene.getGraph();
    for (int i = 0; i < bottleCount; ++i) {
        const glm::vec3 row(static_cast<float>(0.1 * i), 0.0f, 1.0f);
        addNodes(root, {{groupName(i), "", row, unrotated, glm::vec3(0.04f)}});
        addNodes(*root.getNode(groupName(i)),
                 {{"bottle", "beer", {0.0f, -4.0f, 0.0f}, unrotated, glm::vec3(1.0f)}});
    }

    // The camera stays on the circle's near side (z below 2): a warm key high on its right, a cool blue fill
    // low on the left, which keeps the bottles' shadowed sides brown rather than black, and a pale cold rim
    // from beyond the circle that draws the glass's edges on the warm backdrop.
    addLights(scene, {{{2.5f, 2.5f, -1.5f}, {0.95f, 0.78f, 0.55f}, {1.0f, 0.92f, 0.8f}},
                      {{-3.0f, -0.5f, 0.0f}, {0.15f, 0.2f, 0.32f}, {0.1f, 0.12f, 0.2f}},
                      {{0.5f, 1.5f, 5.0f}, {0.5f, 0.58f, 0.75f}, {1.0f, 1.1f, 1.3f}}});

    bottleDeclaration().fetchTracks(*this, sync);
}

SceneContent BottleScene::content() {
    return bottleDeclaration().content();
}

void BottleScene::update(rendo::Renderer&, double time, orvo::SyncDevice const& sync) {
    camera.update(scene, sync, timeToRow(time));
    for (int i = 0; i < bottleCount; ++i) {
        const double offset = spacing * i;
        const double angle = travelRate * time + offset;
        sceno::DisplayListItem& group = scene.getGraph().getNode(groupName(i))->value;
        group.setPosition(glm::vec3(static_cast<float>(circleRadius * std::cos(angle)), 0.0f,
                                    static_cast<float>(circleCentreZ + circleRadius * std::sin(angle))));
        // The spin runs at twice the travel rate: one radian a second about the group's own z axis.
        group.setOrientation(turn(static_cast<float>(time + offset), spinAxis));
    }
}
