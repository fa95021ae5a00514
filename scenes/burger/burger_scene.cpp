#include "burger_scene.h"

#include <memory>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "model_looks.h"
#include "scene_declaration.h"
#include "shared_shaders.h"
#include "show_clock.h"
#include "text_overlay.h"

namespace {

// Clip position (x, y) samples the image at ((x + 1) / 2, (1 - y) / 2), moved up and down by a wave that
// runs along x, so the image covers the screen upright. The letters draw in warm white over a near-black
// navy edge, which reads on the blue backdrop and on the bun alike.
const TextOverlay boxText{
    R"glsl(
    vec2 p = position;
    p.y = -p.y;
    p = (p + 1.0) * 0.5;
    p.y = p.y + 0.05 * cos(2.0 * position.x + 0.7 * time);
    return p;)glsl",
    {0.0f, -0.004f},
    {0.02f, 0.03f, 0.1f},
    glm::vec3(1.0f, 0.94f, 0.82f),
    [](float y, float wave) { return (1.0f - y) * 0.5f + 0.05f * wave; },
};

// Electric blue to a near-black navy: the build's and the last drop's own night, apart from the toilet's
// teal, the people's cream and the title's plum, and the colour the golden burger and the coral print stand
// out most against. Gamma-encoded, as the backdrop takes them.
constexpr glm::vec3 burgerBackdropInner(0.16f, 0.36f, 0.78f);
constexpr glm::vec3 burgerBackdropOuter(0.02f, 0.04f, 0.16f);

// The night: the lid's geometry again, eight times the box's size, hung with its open side down 1.4 above
// the box's hinge.
constexpr float nightScale = 0.4f;
constexpr float nightHeight = 1.4f;

const glm::vec3 xAxis(1.0f, 0.0f, 0.0f);
const glm::vec3 yAxis(0.0f, 1.0f, 0.0f);
const glm::vec3 zAxis(0.0f, 0.0f, 1.0f);

// The text over the box; black is empty.
const PackImage textImage = screenImage("burgertext.dds", true);

// What the scene reads: the box, the burger's layers, the text, the camera tracks and the six of the burger.
const SceneDeclaration<BurgerScene>& burgerDeclaration() {
    static const SceneDeclaration<BurgerScene> declaration{
        .objects =
            {
                // Matt cardboard, soft bread, glossy meat and waxy cheese: each its own sheen, so the
                // layers do not read as one plastic. The ambient keeps a tumbling layer's underside, which
                // faces away from every light, from going black.
                {"boxb", burgerBoxBottomLook, 1.2f, 0.9f, 0.15f, 6.0f},
                {"boxt", burgerBoxTopLook, 1.2f, 0.9f, 0.15f, 6.0f},
                {"burger_top", burgerTopLook, 1.2f, 1.0f, 0.3f, 12.0f},
                {"burger_bottom", burgerBottomLook, 1.2f, 1.0f, 0.3f, 12.0f},
                {"burger_middle", burgerMiddleLook, 1.2f, 1.0f, 0.3f, 12.0f},
                {"burger_steak", burgerSteakLook, 1.2f, 1.2f, 1.2f, 40.0f},
                {"burger_cheese", burgerCheeseLook, 2.0f, 1.0f, 0.6f, 24.0f},
            },
        .images = {textImage},
        .camera = &BurgerScene::camera,
        .tracks =
            {
                {"burger_rotate", &BurgerScene::burgerRotate},
                {"burger_pitch", &BurgerScene::burgerPitch},
                {"box_open", &BurgerScene::boxOpen},
                {"burger_open", &BurgerScene::burgerOpen},
                {"burger_random", &BurgerScene::burgerRandom},
                {"burger_text", &BurgerScene::burgerText},
            },
    };
    return declaration;
}

// How large the box and burger stand: the camera's near plane is 0.5 away, so a close-up of the burger needs
// it about a quarter of a unit across.
constexpr float modelScale = 0.05f;

// The children of "box". The box and lid models hinge at their front top edge and sit 2.5 model units back;
// every layer starts at the box's origin, the second steak and cheese a little higher, until the first update
// stacks them from "burger_open".
const std::vector<NodePlacement>& boxChildren() {
    const glm::vec3 scale(modelScale);
    const glm::vec3 back(0.0f, 0.0f, -2.5f * modelScale);
    const glm::vec3 low(0.0f);
    const glm::vec3 high(0.0f, 0.5f * modelScale, 0.0f);
    // clang-format off
    static const std::vector<NodePlacement> children = {
        {"boxb", "boxb", back, unrotated, scale},
        {"boxt", "boxt", back, unrotated, scale},
        {"burger_top", "burger_top", low, unrotated, scale},
        {"burger_bottom", "burger_bottom", low, unrotated, scale},
        {"burger_steak1", "burger_steak", low, unrotated, scale},
        {"burger_cheese1", "burger_cheese", low, unrotated, scale},
        {"burger_middle", "burger_middle", low, unrotated, scale},
        {"burger_steak2", "burger_steak", high, unrotated, scale},
        {"burger_cheese2", "burger_cheese", high, unrotated, scale},
    };
    // clang-format on
    return children;
}

// How high a layer rises: share times "burger_open", plus a lift (in model units) that keeps the second
// steak and cheese above the first ones when the burger is closed. The top bun rises exactly by the track's
// value.
struct LayerRise {
    const char* node;
    double share;
    double lift;
};

constexpr LayerRise layerRises[] = {
    {"burger_top", 1.0, 0.0},    {"burger_cheese2", 0.9, 0.5},  {"burger_steak2", 0.8, 0.5},
    {"burger_middle", 0.6, 0.0}, {"burger_cheese1", 0.45, 0.0}, {"burger_steak1", 0.3, 0.0},
    {"burger_bottom", 0.2, 0.0},
};

// How a layer tumbles: share times "burger_random" times 3.14 radians about its own axis. The bottom bun
// stays level; the slices, whose corners reach past the buns, tip least, or a corner rises over a bun.
struct LayerTumble {
    const char* node;
    float share;
    glm::vec3 axis;
};

const LayerTumble layerTumbles[] = {
    {"burger_top", -0.7f, {0.7071068f, 0.0f, -0.7071068f}},
    {"burger_cheese2", 0.15f, {0.7071068f, 0.0f, 0.7071068f}},
    {"burger_steak2", -0.4f, xAxis},
    {"burger_middle", 0.3f, xAxis},
    {"burger_cheese1", -0.2f, zAxis},
    {"burger_steak1", 0.3f, xAxis},
};

// The night the outro rises into: the lid's vertex array (the model is loaded once, and the scene deletes a
// shared handle once), untextured, its colour and every surface value zero, so it is black under any light.
sceno::DisplayObject nightOf(sceno::DisplayObject const& lid) {
    sceno::DisplayObject night{};
    night.modelTransform = lid.modelTransform;
    night.vertexArray = lid.vertexArray;
    night.closed = lid.closed;
    return night;
}

}  // namespace

BurgerShader::BurgerShader(rendo::Renderer& renderer)
    : EffectMaterial(renderer, textOverlayFragment(boxText).c_str()) {}

BurgerScene::BurgerScene(rendo::Renderer& renderer, pack::Packfile const& pack, orvo::SyncDevice const& sync,
                         std::pair<int, int> resolution, sceno::SceneSettings const& settings) {
    scene.setSettings(renderer, settings);
    scene.init(renderer, resolution);
    useLetterboxChain(scene, renderer);
    useRadialBackdrop(scene, renderer, burgerBackdropInner, burgerBackdropOuter);

    for (const ModelObject& object : burgerDeclaration().objects) {
        sceno::DisplayObject loaded = loadModelObject(scene, renderer, pack, object);
        if (object.object == "boxt") {
            scene.addObject("night", nightOf(loaded));
        }
        scene.addObject(object.object, std::move(loaded));
    }

    // The half turn about y (3.14 rad) lasts only until the first update.
    auto& root = scene.getGraph();
    addNodes(root, {{"box", "", {0.0f, 0.0f, 1.0f}, halfTurnAboutY, glm::vec3(1.0f)}});
    addNodes(*root.getNode("box"), boxChildren());
    // The night the outro's camera rises into, high above the set and out of every other shot.
    addNodes(root, {{"night",
                     "night",
                     {0.0f, nightHeight, 1.0f + 2.5f * nightScale},
                     unrotated,
                     glm::vec3(nightScale)}});

    // A warm key high on one side of the camera, a cool dim fill from below on the other, which reaches the
    // undersides of the tumbling layers, and a coral rim from behind the box, which edges the buns and the
    // lid against the blue.
    addLights(scene, {{{-2.0f, 3.0f, -2.5f}, {0.95f, 0.78f, 0.6f}, {1.0f, 0.9f, 0.8f}},
                      {{3.0f, -1.5f, -1.5f}, {0.2f, 0.24f, 0.36f}, {0.1f, 0.1f, 0.15f}},
                      {{0.5f, 2.0f, 4.0f}, {0.75f, 0.38f, 0.28f}, {1.0f, 0.6f, 0.5f}}});

    burgerDeclaration().fetchTracks(*this, sync);

    // At depth -1 the text reaches the near plane, so it passes the depth test in front of the box whatever
    // the drawing order. Hidden until "burger_text" turns it on.
    addScroller(scene, renderer, "scroller", -1.0f, loadPackTexture(scene, renderer, pack, textImage),
                rendo::Texture(), std::make_unique<BurgerShader>(renderer), glm::vec3(0.0f),
                overlayArea(boxText, inkRows(pack, textImage), textImage.height, resolution.second));
    root.getNode("scroller")->value.setVisible(false);
}

SceneContent BurgerScene::content() {
    return burgerDeclaration().content();
}

void BurgerScene::update(rendo::Renderer&, double time, orvo::SyncDevice const& sync) {
    const double row = timeToRow(time);
    camera.update(scene, sync, row);
    const float rotate = sync.getValue(burgerRotate, row);
    const float lid = sync.getValue(boxOpen, row);
    const float open = sync.getValue(burgerOpen, row);
    const float pitch = sync.getValue(burgerPitch, row);
    const float random = sync.getValue(burgerRandom, row);

    // The tilt is applied to the box first, then the turn. The constants are the show's own (not 2 pi and
    // pi): a unit of "burger_rotate" is a clockwise turn seen from above.
    sceno::Node* box = scene.getGraph().getNode("box");
    const float tilt = pitch * -3.14f;
    const auto spin = static_cast<float>(rotate * -6.28);
    box->value.setOrientation(turn(spin, yAxis) * turn(tilt, xAxis));
    box->getNode("boxt")->value.setOrientation(turn(static_cast<float>(lid * 3.14), xAxis));

    for (const auto& layer : layerRises) {
        box->getNode(layer.node)
            ->value.setPosition(
                glm::vec3(0.0f, static_cast<float>(layer.share * open + layer.lift * modelScale), 0.0f));
    }
    const auto tumble = static_cast<float>(random * 3.14);
    for (const auto& layer : layerTumbles) {
        box->getNode(layer.node)->value.setOrientation(turn(layer.share * tumble, layer.axis));
    }

    // False for 0, negative values and NaN alike.
    scene.getGraph().getNode("scroller")->value.setVisible(sync.getValue(burgerText, row) > 0.0f);
}
