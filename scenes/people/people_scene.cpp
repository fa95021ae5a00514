#include "people_scene.h"

#include <cmath>
#include <memory>

#include <glm/vec3.hpp>

#include "model_looks.h"
#include "scene_declaration.h"
#include "shared_shaders.h"
#include "show_clock.h"
#include "text_overlay.h"

namespace {

// The banner's wave stretches and shifts the image vertically along x as time passes. The letters keep
// their own colours over a flat dark teal shadow.
const TextOverlay bannerText{
    R"glsl(
    vec2 p = position;
    p.y += 0.3;
    float w = sin(position.x * 7.0 - time);
    p.y = p.y * (w * 0.5 + 1.0);
    p.y += w * 0.05;
    p.y = -p.y;
    return (p + 1.0) * 0.5;)glsl",
    {-0.004f, -0.004f},
    {0.04f, 0.22f, 0.22f},
    std::nullopt,
    [](float y, float wave) { return (1.0f - ((y + 0.3f) * (wave * 0.5f + 1.0f) + wave * 0.05f)) * 0.5f; },
};

const glm::vec3 up(0.0f, 1.0f, 0.0f);
const glm::vec3 sideways(1.0f, 0.0f, 0.0f);
const glm::vec3 seatedScale(0.2f);

// The banner's text; black is empty.
const PackImage bannerImage = screenImage("pants.dds", true);

// What the scene reads: the sofa, its legs, the person, hat and glasses, the banner, the camera tracks and
// "hat_r".
const SceneDeclaration<PeopleScene>& peopleDeclaration() {
    static const SceneDeclaration<PeopleScene> declaration{
        .objects =
            {
                // Woven fabric: next to no highlight, and a wide one.
                {"sofa", sofaLook, 1.0f, 1.4f, 0.08f, 4.0f},
                // Skin: a soft, low sheen on the lit side.
                {"ukko", personLook, 1.0f, 0.95f, 0.25f, 12.0f},
                // The hat's white felt is matte and takes less of the key, or it burns out.
                {"hat", hatLook, 1.0f, 0.75f, 0.1f, 6.0f},
                // Black lacquered frames and dark lenses: a small hard glint.
                {"glasses", glassesLook, 1.0f, 1.0f, 2.5f, 90.0f},
                // Varnished dark wood.
                {"legs", sofaLegsLook, 1.0f, 1.0f, 0.4f, 24.0f},
            },
        .images = {bannerImage},
        .camera = &PeopleScene::camera,
        .tracks = {{"hat_r", &PeopleScene::hatR}},
    };
    return declaration;
}

// The camera stays in front of the pair (+z), swinging a little to either side: a warm key high on the
// right models the faces and the folds of the sofa, a cool teal fill low on the left keeps the shadowed
// sides from going black, and a pale rim from behind and above edges the heads, the hat and the sofa's back
// against the cream backdrop.
const std::vector<sceno::Light>& peopleLights() {
    static const std::vector<sceno::Light> lights = {
        {{2.5f, 3.0f, 3.5f}, {0.9f, 0.72f, 0.52f}, {0.9f, 0.8f, 0.68f}},
        {{-3.5f, 0.3f, 2.5f}, {0.16f, 0.24f, 0.28f}, {0.05f, 0.08f, 0.08f}},
        {{-1.0f, 3.0f, -3.5f}, {0.5f, 0.55f, 0.6f}, {0.9f, 1.0f, 1.1f}},
    };
    return lights;
}

}  // namespace

PScrollerShader::PScrollerShader(rendo::Renderer& renderer)
    : EffectMaterial(renderer, textOverlayFragment(bannerText).c_str()) {}

PeopleScene::PeopleScene(rendo::Renderer& renderer, pack::Packfile const& pack, orvo::SyncDevice const& sync,
                         std::pair<int, int> resolution, sceno::SceneSettings const& settings) {
    scene.setSettings(renderer, settings);
    scene.init(renderer, resolution);
    useLetterboxChain(scene, renderer);
    // Warm yellow in the middle fading to teal.
    useRadialBackdrop(scene, renderer, glm::vec3(1.0f, 0.85f, 0.66f), glm::vec3(0.0f, 0.39f, 0.39f));

    addModelObjects(scene, renderer, pack, peopleDeclaration().objects);
    // The banner's node is placed with the others below.
    scene.addObject("scroller",
                    createEffectObject(renderer, 0.0f, loadPackTexture(scene, renderer, pack, bannerImage),
                                       rendo::Texture(), std::make_unique<PScrollerShader>(renderer),
                                       overlayArea(bannerText, inkRows(pack, bannerImage), bannerImage.height,
                                                   resolution.second)));

    // The hat hangs from a transform group, so turning the group swings it about the group's origin; the
    // glasses node draws its object and turns about its own position.
    auto& root = scene.getGraph();
    addNodes(root, {
                       {"sofa", "sofa", {0.0f, -0.7f, 0.0f}, unrotated, seatedScale},
                       {"legs", "legs", {0.0f, -0.7f, 0.0f}, unrotated, seatedScale},
                       {"ukko1", "ukko", {-0.5f, -0.7f, 0.0f}, unrotated, seatedScale},
                       {"ukko1_hat", "", {-0.5f, 0.75f, -0.36f}, unrotated, seatedScale},
                   });
    addNodes(*root.getNode("ukko1_hat"), {{"hat", "hat", {0.0f, 0.5f, 0.0f}, unrotated, glm::vec3(1.0f)}});
    addNodes(root, {
                       {"ukko2", "ukko", {0.5f, -0.7f, 0.0f}, unrotated, seatedScale},
                       {"ukko2_glasses", "glasses", {0.5f, 0.67f, -0.35f}, unrotated, seatedScale},
                       {"scroller", "scroller", {0.0f, 0.0f, -3.0f}, unrotated, glm::vec3(1.0f)},
                   });

    addLights(scene, peopleLights());

    peopleDeclaration().fetchTracks(*this, sync);
}

SceneContent PeopleScene::content() {
    return peopleDeclaration().content();
}

void PeopleScene::update(rendo::Renderer&, double time, orvo::SyncDevice const& sync) {
    const double row = timeToRow(time);
    const glm::vec3 orbit = camera.eye(sync, row);
    const glm::vec3 target = camera.target(sync, row);
    const float hat = sync.getValue(hatR, row);

    // The position tracks are an orbit here: x the angle in units of 3.14 rad, y the height, z the radius.
    const float angle = orbit.x * 3.14f;
    const glm::vec3 eye(orbit.z * std::cos(angle), orbit.y, orbit.z * std::sin(angle));
    scene.lookAt(eye, target, up);

    // Never zero at rest: the swing reaches zero only where hat_r * 3.14 - 0.3 is an odd multiple of pi/2.
    const double tilt = std::abs(std::cos(hat * 3.14f - 0.3f)) * 3.14f;
    auto& root = scene.getGraph();
    root.getNode("ukko1_hat")->value.setOrientation(turn(static_cast<float>(tilt * 0.05), sideways));
    root.getNode("ukko2_glasses")->value.setOrientation(turn(static_cast<float>(tilt * 0.1), sideways));
}
