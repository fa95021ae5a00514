#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "burger_scene.h"
#include "dxt1_image.h"
#include "overlay_picture.h"
#include "scene_test_support.h"
#include "snapshot.h"

namespace {

using testsupport::GLContext;

constexpr std::pair<int, int> pictureSize{320, 180};

const char* const layerNodes[] = {"burger_top",     "burger_cheese2", "burger_steak2", "burger_middle",
                                  "burger_cheese1", "burger_steak1",  "burger_bottom"};

class BurgerSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scenetest::enterAssetsFolder();
        pack = std::make_unique<pack::Packfile>("assets/assets.pack");
    }

    // "box" and "scroller" hang from the root, everything else from "box".
    static sceno::Node& node(BurgerScene& burger, std::string const& name) {
        sceno::Node& root = burger.scene.getGraph();
        return name == "box" || name == "scroller" ? *root.getNode(name)
                                                   : *root.getNode("box")->getNode(name);
    }

    rendo::Renderer& renderer = GLContext::get().renderer();
    std::unique_ptr<pack::Packfile> pack;
};

void expectMatrixNear(glm::mat4 const& actual, glm::mat4 const& expected, const std::string& what) {
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            EXPECT_NEAR(actual[column][row], expected[column][row], 1e-4)
                << what << " [" << column << "][" << row << "]";
        }
    }
}

// A turn of `angle` radians about a unit axis, worked out in double precision.
glm::dquat turned(double angle, glm::dvec3 axis) {
    const glm::dvec3 v = axis * std::sin(angle / 2.0);
    return {std::cos(angle / 2.0), v.x, v.y, v.z};
}

// Translate * scale * rotate, the layout of every node's local transform.
glm::mat4 placed(glm::vec3 position, float scale, glm::dquat orientation) {
    return glm::translate(glm::mat4(1.0f), position) * glm::scale(glm::mat4(1.0f), glm::vec3(scale)) *
           glm::mat4(glm::mat4_cast(orientation));
}

const glm::dquat level(1.0, 0.0, 0.0, 0.0);

testsupport::SnapshotSettings at(double time, std::string pngPath = "") {
    testsupport::SnapshotSettings settings;
    settings.time = time;
    settings.pngPath = std::move(pngPath);
    return settings;
}

// The scene's own tracks at one setting, and the camera's.
struct Setting {
    float rotate = 0, pitch = 0, boxOpen = 0, open = 0, random = 0, text = 0;
};

std::map<std::string, std::vector<sync_key>> tracksHolding(std::vector<std::pair<int, Setting>> const& steps,
                                                           glm::vec3 eye, glm::vec3 target) {
    std::map<std::string, std::vector<sync_key>> keys = {
        {"camera_pos_x", scenetest::constant(eye.x)},    {"camera_pos_y", scenetest::constant(eye.y)},
        {"camera_pos_z", scenetest::constant(eye.z)},    {"camera_tgt_x", scenetest::constant(target.x)},
        {"camera_tgt_y", scenetest::constant(target.y)}, {"camera_tgt_z", scenetest::constant(target.z)},
    };
    for (const auto& [row, s] : steps) {
        const std::pair<const char*, float> values[] = {
            {"burger_rotate", s.rotate}, {"burger_pitch", s.pitch},   {"box_open", s.boxOpen},
            {"burger_open", s.open},     {"burger_random", s.random}, {"burger_text", s.text},
        };
        for (const auto& [name, value] : values) {
            keys[name].push_back({row, value, KEY_STEP});
        }
    }
    return keys;
}

TEST_F(BurgerSceneTest, TracksTurnTheBoxOpenTheLidRaiseAndTumbleTheLayersAndSwitchTheText) {
    // Each case holds from its key row until the next case's.
    struct Case {
        const char* name;
        Setting setting;
    };
    const std::vector<Case> cases = {
        {"at rest", {}},
        {"burger open", {.open = 1.0f}},
        {"lid open", {.boxOpen = 1.0f}},
        {"turned and tilted", {.rotate = 0.7f, .pitch = 0.25f}},
        {"tumbling", {.random = 0.6f}},
        {"all at once, text shown", {0.3f, -0.1f, 0.6f, 0.4f, -0.3f, 0.25f}},
        {"text negative", {.text = -1.0f}},
        {"text not a number", {.text = std::nanf("")}},
    };
    std::vector<std::pair<int, Setting>> steps;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        steps.emplace_back(static_cast<int>(i) * 100, cases[i].setting);
    }
    const glm::vec3 eye(0.3f, 0.3f, 0.15f);
    const glm::vec3 target(0.0f, 0.08f, 0.9f);
    scenetest::OwnTracks tracks(tracksHolding(steps, eye, target));
    BurgerScene burger(renderer, *pack, tracks.device(), pictureSize);

    // Until the first update the box stands half turned about y and the text is hidden.
    expectMatrixNear(node(burger, "box").value.transform,
                     placed({0.0f, 0.0f, 1.0f}, 1.0f, glm::dquat(0.0007962743, 0.0, 0.9999997, 0.0)),
                     "box at construction");
    EXPECT_FALSE(node(burger, "scroller").value.visible);

    // Per layer, from the top: its height as a share of "burger_open" plus a lift, and its tumble as a share
    // of "burger_random" times 3.14 about its axis.
    struct Layer {
        double share, lift, tumble;
        glm::dvec3 axis;
    };
    const double r = 0.7071068;
    const Layer layers[] = {{1.0, 0.0, -0.7, {r, 0, -r}},  {0.9, 0.025, 0.15, {r, 0, r}},
                            {0.8, 0.025, -0.4, {1, 0, 0}}, {0.6, 0.0, 0.3, {1, 0, 0}},
                            {0.45, 0.0, -0.2, {0, 0, 1}},  {0.3, 0.0, 0.3, {1, 0, 0}},
                            {0.2, 0.0, 0.0, {1, 0, 0}}};

    // Forward and back again: every frame follows from its own row.
    std::vector<std::size_t> order(cases.size());
    std::iota(order.begin(), order.end(), 0);
    order.insert(order.end(), order.rbegin(), order.rend());
    for (const std::size_t i : order) {
        const Setting& s = cases[i].setting;
        SCOPED_TRACE(cases[i].name);
        burger.update(renderer, (i * 100.0 + 50.0) * 60.0 / 2048.0, tracks.device());

        // The tilt about x comes first, then the turn about y.
        expectMatrixNear(node(burger, "box").value.transform,
                         placed({0.0f, 0.0f, 1.0f}, 1.0f,
                                turned(s.rotate * -6.28, {0, 1, 0}) * turned(s.pitch * -3.14, {1, 0, 0})),
                         "box");
        expectMatrixNear(node(burger, "boxb").value.transform, placed({0.0f, 0.0f, -0.125f}, 0.05f, level),
                         "boxb");
        expectMatrixNear(node(burger, "boxt").value.transform,
                         placed({0.0f, 0.0f, -0.125f}, 0.05f, turned(s.boxOpen * 3.14, {1, 0, 0})), "boxt");
        for (std::size_t l = 0; l < std::size(layers); ++l) {
            const float height = static_cast<float>(layers[l].share * s.open + layers[l].lift);
            expectMatrixNear(node(burger, layerNodes[l]).value.transform,
                             placed({0.0f, height, 0.0f}, 0.05f,
                                    turned(layers[l].tumble * s.random * 3.14, layers[l].axis)),
                             layerNodes[l]);
        }
        EXPECT_EQ(node(burger, "scroller").value.visible, s.text > 0.0f);
    }

    // The worked orientations: turned 0.7 and tilted 0.25; the top bun and the upper cheese tumbling at 0.6.
    struct Worked {
        std::size_t caseIndex;
        const char* node;
        glm::quat orientation;  // w, x, y, z
    };
    const Worked worked[] = {
        {3, "box", {-0.5423f, 0.2245f, -0.7481f, -0.3097f}},
        {4, "burger_top", {0.7904f, -0.4332f, 0.0f, 0.4332f}},
        {4, "burger_cheese2", {0.9900f, 0.0996f, 0.0f, 0.0996f}},
    };
    for (const auto& w : worked) {
        burger.update(renderer, (w.caseIndex * 100.0 + 50.0) * 60.0 / 2048.0, tracks.device());
        glm::mat4 rotation = node(burger, w.node).value.transform;
        rotation[3] = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
        const float scale = std::string(w.node) == "box" ? 1.0f : 0.05f;
        expectMatrixNear(rotation, placed(glm::vec3(0.0f), scale, glm::dquat(w.orientation)), w.node);
    }
}

TEST_F(BurgerSceneTest, OpenBoxWithRisenBurgerAndTextInsideTheLetterboxOnTheBlueBackdrop) {
    const double time = 1.2;
    // A slight tumble only, so that no layer cuts into the one above it.
    const Setting setting{0.1f, 0.05f, 0.6f, 0.25f, 0.02f, 1.0f};
    scenetest::OwnTracks tracks(tracksHolding({{0, setting}}, {0.75f, 0.63f, -0.97f}, {0.0f, 0.0f, 0.75f}));
    BurgerScene burger(renderer, *pack, tracks.device(), pictureSize);
    burger.update(renderer, time, tracks.device());
    testsupport::FrameCapture capture(renderer, pictureSize);
    const auto shot = [&](std::vector<std::string> const& hidden) {
        for (const auto& name : hidden) {
            node(burger, name).value.setVisible(false);
        }
        const auto picture = capture.capture(burger.scene, at(time));
        for (const auto& name : hidden) {
            node(burger, name).value.setVisible(true);
        }
        return picture;
    };

    const auto picture = capture.capture(burger.scene, at(time, "burger-scene.png"));
    scenetest::expectLetterboxBlack(picture);

    // The text image as a mask: warm white ink, a near-black navy edge under each letter, the scene
    // elsewhere.
    const auto under = shot({"scroller"});
    const auto text = testsupport::decodeDxt1(pack->getFile("burgertext.dds", true), 3840, 2160);
    const scenetest::Overlay overlay{
        [time](glm::dvec2 position) {
            return glm::dvec2((position.x + 1.0) * 0.5,
                              (1.0 - position.y) * 0.5 + 0.05 * std::cos(2.0 * position.x + 0.7 * time));
        },
        {0.0, -0.004},
        {5, 8, 26, 255},
        [](testsupport::Pixel) {
            return testsupport::Pixel{255, 240, 209, 255};
        },
    };
    const auto counts = scenetest::expectOverlay(picture, under, text, overlay);
    EXPECT_GT(counts.ink, 100);
    EXPECT_GT(counts.edge, 10);
    EXPECT_GT(counts.holes, 1000);

    // The box and the risen top bun are drawn where their nodes put them: a point of each model in view (the
    // tray's middle, the bun's crown), projected with the lit material's 45-degree view, changes when the
    // node is hidden.
    const glm::mat4 projection = sceno::matPerspective(0.7853982f, 16.0f / 9.0f, 0.5f, 20.0f);
    const glm::mat4 boxWorld = burger.scene.getGraph().value.transform * node(burger, "box").value.transform;
    const struct {
        const char* node;
        glm::vec3 point;  // in the model's own units
    } parts[] = {{"boxb", {0.0f, -1.75f, -2.5f}}, {"burger_top", {0.0f, -0.05f, -5.0f}}};
    for (const auto& part : parts) {
        const glm::vec4 clip =
            projection * boxWorld * node(burger, part.node).value.transform * glm::vec4(part.point, 1.0f);
        const int x = static_cast<int>((clip.x / clip.w + 1.0f) * 0.5f * pictureSize.first);
        const int y = static_cast<int>((1.0f - clip.y / clip.w) * 0.5f * pictureSize.second);
        const auto without = shot({"scroller", part.node});
        const auto region = scenetest::changedRegion(under, without);
        EXPECT_GT(region.count, 100) << part.node;
        EXPECT_TRUE(region.contains(x, y)) << part.node << " not drawn at " << x << "," << y;
        EXPECT_FALSE(scenetest::near(under.at(x, y), without.at(x, y), 4))
            << part.node << " at " << x << "," << y;
    }

    // Without the box and the burger only the backdrop is left: electric blue in the middle fading to
    // near-black navy.
    std::vector<std::string> everything = {"scroller", "boxb", "boxt"};
    everything.insert(everything.end(), std::begin(layerNodes), std::end(layerNodes));
    const auto backdrop = shot(everything);
    scenetest::expectRadialBackdrop(backdrop, glm::dvec3(0.16, 0.36, 0.78), glm::dvec3(0.02, 0.04, 0.16));
}

TEST_F(BurgerSceneTest, TextMaterialSendsOnlyTheTime) {
    BurgerShader material(renderer);
    scenetest::expectSendsOnlyTheTime(renderer, material);
}

}  // namespace
