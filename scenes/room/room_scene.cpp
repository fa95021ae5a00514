#include "room_scene.h"

#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "model_looks.h"
#include "scene_declaration.h"
#include "show_clock.h"

namespace {

// The television's fragment shader: the standard lit one with a time uniform after its declarations and the
// tear right after its emissive sample. While the glitch is off the offset is exactly zero, so the screen
// draws as the standard material would.
constexpr char tv_time_uniform[] = "uniform float time;\n";

constexpr char tv_tear[] = R"glsl(
    // The tear: on during the second half of each cycle of time * 1.5 (period 2), its strength swinging
    // between -0.09 and 0.11 of the picture's width.
    float fuzz = 0.0;
    if (mod(time * 1.5, 2.0) > 1.0) {
        fuzz = 0.01 + sin(time * 3.0) * 0.1;
    }
    vec2 uv = vs_out.vert_uv;
    vec2 p = uv + vec2(fract(sin(uv.x * uv.y * time * 8831.0)) * fuzz, 0.0);
    vec3 emi = gammaDecode(texture(tex_emissivity, p).rgb, gamma);
    // Only what glows unshifted takes the shifted sample, so the black frame around the picture stays black.
    if (emissivity != vec3(0.0)) {
        emissivity = emi;
    }
)glsl";

constexpr auto tv_frag = sceno::joinShaderText(sceno::lit_material_frag_declarations, tv_time_uniform,
                                               sceno::lit_material_frag_to_emission, tv_tear,
                                               sceno::lit_material_frag_from_normal);

constexpr char tvObject[] = "tv";

// What the room reads: its display objects in the order they are created (object, look, then ambient,
// diffuse, specular and shininess), the camera tracks and "debug".
const SceneDeclaration<RoomScene>& roomDeclaration() {
    static const SceneDeclaration<RoomScene> declaration{
        .objects =
            {
                // Painted wallpaper, plaster and floorboards under one material: a broad, dull sheen, so the
                // walls take the lamp's warmth without a glare.
                {"room", roomLook, 0.6f, 0.25f, 0.12f, 8.0f},
                // Woven fabric scatters: next to no highlight, and a wide one.
                {"sofa", sofaLook, 0.6f, 1.4f, 0.08f, 4.0f},
                {"legs", sofaLegsLook, 1.0f, 1.0f, 0.4f, 24.0f},
                // Skin: a soft, low sheen over the lamp-lit side.
                {"ukko", personLook, 0.6f, 0.9f, 0.25f, 12.0f},
                // The hat's felt is white and matte: less diffuse, or the key burns it out.
                {"hat", hatLook, 0.6f, 0.75f, 0.1f, 6.0f},
                // Black lacquered frames and dark lenses: a small hard glint.
                {"glasses", glassesLook, 1.0f, 1.0f, 2.5f, 90.0f},
                // Varnished wood: a tighter highlight than the walls.
                {"table", coffeeTableLook, 1.0f, 1.0f, 0.6f, 28.0f},
                // Brown glass: a small, bright glint on the bottles.
                {"beer", beerLook, 1.0f, 0.8f, 2.0f, 70.0f},
                // The screen's glass: a tight glint that the glowing picture outshines.
                {tvObject, tvLook, 0.1f, 0.2f, 3.0f, 80.0f},
                {"tvtable", tvTableLook, 1.0f, 1.0f, 0.3f, 16.0f},
                // Waxy leaves; the pot unglazed clay.
                {"bigplant", bigPlantLook, 1.0f, 0.75f, 0.5f, 20.0f},
                {"pot", flowerPotLook, 1.0f, 0.8f, 0.1f, 6.0f},
                // Printed card: matte.
                {"burgerbox_bottom", burgerBoxBottomLook, 1.0f, 0.9f, 0.15f, 8.0f},
                {"burgerbox_top", burgerBoxTopLook, 1.0f, 0.9f, 0.15f, 8.0f},
            },
        .camera = &RoomScene::camera,
        .tracks = {{"debug", &RoomScene::debug}},
    };
    return declaration;
}

// The room's nodes, all children of the root, in the order they are added. The boxes and their lids share a
// transform, so each lid sits closed on its box.
const std::vector<NodePlacement>& roomNodes() {
    // Unit quaternions (x, y, z, w) of turns about y, the angle in radians beside each.
    const glm::quat quarterTurnNegative = quatXYZW(0.0f, -0.7068252f, 0.0f, 0.7073882f);  // -1.57
    const glm::quat quarterTurn = quatXYZW(0.0f, 0.7068252f, 0.0f, 0.7073882f);           // 1.57
    const glm::quat halfTurn = halfTurnAboutY;                                            // 3.14
    const glm::quat beer1Turn = quatXYZW(0.0f, 0.1563558f, 0.0f, 0.9877008f);             // 0.314
    const glm::quat box1Turn = quatXYZW(0.0f, 0.8087361f, 0.0f, 0.5881717f);              // 1.884
    const glm::quat box2Turn = quatXYZW(0.0f, 0.8914761f, 0.0f, -0.4530678f);             // 4.082
    const glm::quat plant2Turn = quatXYZW(0.0f, 0.5875275f, 0.0f, 0.8092042f);            // 1.256
    // The third bottle lies on its side: a quarter turn about x first, then 0.942 rad about y.
    const glm::quat beer3Turn = quatXYZW(0.6298625f, 0.3209970f, -0.3207415f, 0.6303642f);
    const auto uniform = [](float scale) { return glm::vec3(scale); };
    static const std::vector<NodePlacement> nodes = {
        {"room", "room", {0.0f, -0.3f, 0.0f}, quarterTurnNegative, uniform(0.2f)},
        {"sofa", "sofa", {0.0f, -0.28f, -0.5f}, unrotated, uniform(0.1f)},
        {"sofa_legs", "legs", {0.0f, -0.28f, -0.5f}, unrotated, uniform(0.1f)},
        {"table", "table", {0.0f, -0.2f, 0.7f}, unrotated, uniform(0.1f)},
        {"tv", tvObject, {0.0f, 0.144f, 1.8f}, halfTurn, uniform(0.1f)},
        {"tvtable", "tvtable", {0.0f, -0.3f, 1.8f}, halfTurn, uniform(0.1f)},
        {"bigplant", "bigplant", {0.9f, -0.2f, 1.5f}, halfTurn, uniform(0.3f)},
        {"pot", "pot", {0.9f, -0.3f, 1.5f}, halfTurn, uniform(0.07f)},
        {"beer1", "beer", {0.1f, -0.12f, 0.6f}, beer1Turn, uniform(0.02f)},
        {"beer2", "beer", {-0.2f, -0.12f, 0.54f}, quarterTurn, uniform(0.02f)},
        {"burgerbox_bottom1", "burgerbox_bottom", {0.2f, -0.095f, 0.6f}, box1Turn, uniform(0.015f)},
        {"burgerbox_top1", "burgerbox_top", {0.2f, -0.095f, 0.6f}, box1Turn, uniform(0.015f)},
        {"burgerbox_bottom2", "burgerbox_bottom", {0.0f, -0.095f, 0.5f}, box2Turn, uniform(0.015f)},
        {"burgerbox_top2", "burgerbox_top", {0.0f, -0.095f, 0.5f}, box2Turn, uniform(0.015f)},
        {"beer3", "beer", {-0.15f, -0.095f, 0.5f}, beer3Turn, uniform(0.02f)},
        {"ukko1", "ukko", {-0.25f, -0.3f, -0.5f}, unrotated, uniform(0.1f)},
        {"ukko1_hat", "hat", {-0.25f, 0.45f, -0.7f}, unrotated, uniform(0.1f)},
        {"ukko2", "ukko", {0.25f, -0.3f, -0.5f}, unrotated, uniform(0.1f)},
        {"ukko2_glasses", "glasses", {0.25f, 0.4f, -0.7f}, unrotated, uniform(0.1f)},
        {"sofa2", "sofa", {-1.1f, -0.28f, 0.5f}, quarterTurn, uniform(0.1f)},
        {"sofa_legs2", "legs", {-1.1f, -0.28f, 0.5f}, quarterTurn, uniform(0.1f)},
        {"bigplant2", "bigplant", {-1.8f, -0.2f, 1.5f}, plant2Turn, uniform(0.3f)},
        {"pot2", "pot", {-1.8f, -0.3f, 1.5f}, halfTurn, uniform(0.07f)},
    };
    return nodes;
}

// A warm lamp to the right of the sofa and in front of it is the key, which models the friends' faces and
// warms the wood; a cool moonlight fill from the window side at the left; a pale blue rim from behind the
// sofa, beyond the back wall, that edges the heads, the hat and the sofa's back against the night; the
// television's cold glow on the pair's fronts; and a dim warm bounce off the floor, so no underside goes
// black.
const std::vector<sceno::Light>& roomLights() {
    static const std::vector<sceno::Light> lights = {
        {{1.2f, 0.9f, 0.0f}, {0.75f, 0.55f, 0.33f}, {0.7f, 0.6f, 0.45f}},
        {{-1.6f, 0.6f, 0.4f}, {0.07f, 0.09f, 0.16f}, {0.04f, 0.05f, 0.08f}},
        {{0.3f, 1.0f, -1.6f}, {0.3f, 0.38f, 0.6f}, {0.6f, 0.7f, 1.0f}},
        {{0.0f, 0.3f, 1.6f}, {0.08f, 0.1f, 0.14f}, {0.05f, 0.06f, 0.08f}},
        {{0.0f, -0.25f, 0.3f}, {0.08f, 0.05f, 0.03f}, {0.0f, 0.0f, 0.0f}},
    };
    return lights;
}

}  // namespace

TvMaterial::TvMaterial(rendo::Renderer& renderer, float aspect)
    : sceno::Material(renderer, sceno::Scene::material_vert, tv_frag.data(), nullptr),
      aspect(aspect),
      lit(renderer, program),
      timeUniform(renderer.getUniform(program, "time")) {
    lightCount = lit.lightCount;
}

rendo::UniformList TvMaterial::getUniformCommands(glm::mat4 const& worldToViewMatrix,
                                                  sceno::DisplayObject const& object,
                                                  sceno::DisplayListItem const& item,
                                                  std::vector<sceno::Light> const&, double time) {
    rendo::UniformList commands = lit.commands(worldToViewMatrix, object, item, aspect);
    commands.emplace_back(timeUniform, static_cast<float>(time));
    return commands;
}

rendo::UniformArrayList TvMaterial::getUniformArrayCommands(sceno::DisplayObject const&,
                                                            sceno::DisplayListItem const&,
                                                            std::vector<sceno::Light> const& lights, double) {
    return lit.lightCommands(lights);
}

RoomScene::RoomScene(rendo::Renderer& renderer, pack::Packfile const& pack, orvo::SyncDevice const& sync,
                     std::pair<int, int> resolution, sceno::SceneSettings const& settings) {
    scene.setSettings(renderer, settings);
    scene.init(renderer, resolution);
    useLetterboxChain(scene, renderer);
    scene.setSkyboxColor(glm::vec3(0.05f, 0.05f, 0.12f));

    for (const auto& description : roomDeclaration().objects) {
        sceno::DisplayObject object = loadModelObject(scene, renderer, pack, description);
        if (description.object == tvObject) {
            object.material = std::make_unique<TvMaterial>(renderer, aspectOf(resolution));
        }
        scene.addObject(description.object, std::move(object));
    }
    addNodes(scene.getGraph(), roomNodes());
    addLights(scene, roomLights());

    roomDeclaration().fetchTracks(*this, sync);
}

SceneContent RoomScene::content() {
    return roomDeclaration().content();
}

void RoomScene::update(rendo::Renderer&, double time, orvo::SyncDevice const& sync) {
    camera.update(scene, sync, timeToRow(time));
}
