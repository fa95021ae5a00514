#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "bottle_scene.h"
#include "dxt1_image.h"
#include "overlay_picture.h"
#include "scene_test_support.h"
#include "snapshot.h"

namespace {

using testsupport::GLContext;

constexpr std::pair<int, int> pictureSize{320, 180};

class BottleSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scenetest::enterAssetsFolder();
        pack = std::make_unique<pack::Packfile>("assets/assets.pack");
    }

    static sceno::Node& group(BottleScene& bottles, int i) {
        return *bottles.scene.getGraph().getNode("beer" + std::to_string(i));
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

// Translate * scale * rotate, the layout of every node's local transform.
glm::mat4 placed(glm::vec3 position, float scale, glm::quat orientation) {
    return glm::translate(glm::mat4(1.0f), position) * glm::scale(glm::mat4(1.0f), glm::vec3(scale)) *
           glm::mat4_cast(orientation);
}

testsupport::SnapshotSettings at(double time, std::string pngPath = "") {
    testsupport::SnapshotSettings settings;
    settings.time = time;
    settings.pngPath = std::move(pngPath);
    return settings;
}

std::map<std::string, std::vector<sync_key>> cameraAt(glm::vec3 eye, glm::vec3 target) {
    return {
        {"camera_pos_x", scenetest::constant(eye.x)},    {"camera_pos_y", scenetest::constant(eye.y)},
        {"camera_pos_z", scenetest::constant(eye.z)},    {"camera_tgt_x", scenetest::constant(target.x)},
        {"camera_tgt_y", scenetest::constant(target.y)}, {"camera_tgt_z", scenetest::constant(target.z)},
    };
}

TEST_F(BottleSceneTest, GroupsCircleAndSpinWithTheTimeWhileTheCameraFollowsItsTracks) {
    // The eye slides along x over the first 128 rows and then holds.
    auto keys = cameraAt({0.0f, 0.6f, -0.1f}, {0.0f, 0.0f, 2.0f});
    keys["camera_pos_x"] = {{0, 0.4f, KEY_LINEAR}, {128, -0.4f, KEY_STEP}};
    scenetest::OwnTracks tracks(keys);
    BottleScene bottles(renderer, *pack, tracks.device(), pictureSize);

    // Before any update the groups stand in a row.
    for (int i = 0; i < BottleScene::bottleCount; ++i) {
        expectMatrixNear(group(bottles, i).value.transform,
                         placed({0.1f * i, 0.0f, 1.0f}, 0.04f, glm::quat(1, 0, 0, 0)),
                         "row " + std::to_string(i));
    }

    // Worked values: the first group on the circle's +x side at t = 0, the opposite group near -x, and the
    // first group a radian along the circle and two radians into its spin at t = 2.
    struct Worked {
        double time;
        int group;
        glm::vec3 position;
        glm::quat orientation;  // w, x, y, z
    };
    const Worked worked[] = {
        {0.0, 0, {0.5f, 0.0f, 2.0f}, {1.0f, 0.0f, 0.0f, 0.0f}},
        {0.0, 5, {-0.5f, 0.0f, 2.0008f}, {0.0007963f, 0.0f, 0.0f, 0.9999997f}},
        {2.0, 0, {0.2702f, 0.0f, 2.4207f}, {0.5403f, 0.0f, 0.0f, 0.8415f}},
    };
    for (const auto& w : worked) {
        bottles.update(renderer, w.time, tracks.device());
        expectMatrixNear(group(bottles, w.group).value.transform, placed(w.position, 0.04f, w.orientation),
                         "worked group " + std::to_string(w.group) + " at " + std::to_string(w.time));
    }

    // Out of order and back again: every frame follows from its own time.
    for (const double time : {2.0, 0.0, 7.25, 1.5, 2.0}) {
        SCOPED_TRACE("time " + std::to_string(time));
        bottles.update(renderer, time, tracks.device());
        for (int i = 0; i < BottleScene::bottleCount; ++i) {
            const double angle = 0.5 * time + 0.628 * i;
            const double spin = time + 0.628 * i;
            const glm::vec3 position(0.5 * std::cos(angle), 0.0, 2.0 + 0.5 * std::sin(angle));
            const glm::quat orientation(glm::dquat(std::cos(spin / 2.0), 0.0, 0.0, std::sin(spin / 2.0)));
            const std::string name = "beer" + std::to_string(i);
            expectMatrixNear(group(bottles, i).value.transform, placed(position, 0.04f, orientation), name);
            // The bottle hangs below its group's origin and turns with it.
            expectMatrixNear(group(bottles, i).getNode("bottle")->value.transform,
                             placed({0.0f, -4.0f, 0.0f}, 1.0f, glm::quat(1, 0, 0, 0)), name + " bottle");
        }
        const auto eyeX = static_cast<float>(0.4 - 0.8 * std::min(time * 2048.0 / 60.0 / 128.0, 1.0));
        expectMatrixNear(bottles.scene.getGraph().value.transform,
                         glm::lookAt(glm::vec3(eyeX, 0.6f, -0.1f), glm::vec3(0.0f, 0.0f, 2.0f),
                                     glm::vec3(0.0f, 1.0f, 0.0f)),
                         "camera");
    }
}

TEST_F(BottleSceneTest, ScrollingTextOverTheBottlesOnTheWarmBackdropInsideTheLetterbox) {
    const double time = 1.7;
    scenetest::OwnTracks tracks(cameraAt({0.4f, 0.6f, -0.1f}, {0.0f, 0.0f, 2.0f}));
    BottleScene bottles(renderer, *pack, tracks.device(), pictureSize);
    bottles.update(renderer, time, tracks.device());
    testsupport::FrameCapture capture(renderer, pictureSize);
    const auto shot = [&](bool scroller, bool bottlesShown) {
        bottles.scene.getGraph().getNode("scroller")->value.setVisible(scroller);
        for (int i = 0; i < BottleScene::bottleCount; ++i) {
            group(bottles, i).getNode("bottle")->value.setVisible(bottlesShown);
        }
        return capture.capture(bottles.scene, at(time));
    };

    const auto picture = capture.capture(bottles.scene, at(time, "bottle-scene.png"));
    scenetest::expectLetterboxBlack(picture);

    // The text: the image's own colours where it has ink, dark red in the shadow behind each letter, the
    // scene elsewhere; the band scrolls sideways and waves.
    const auto under = shot(false, true);
    const auto text = testsupport::decodeDxt1(pack->getFile("unlimited.dds", true), 2048, 2048);
    const scenetest::Overlay overlay{
        [time](glm::dvec2 position) {
            glm::dvec2 p = position;
            p.y = (1.0 - p.y) * (1.0 + 0.1 * std::sin(3.0 * position.x + 0.3 * time));
            const double scrolled = p.x + 0.3 * time;
            p.x = scrolled - 2.0 * std::floor(scrolled / 2.0) - 1.0;
            return p * 0.5 + glm::dvec2(0.5, -0.45);
        },
        {-0.004, -0.004},
        {145, 18, 43, 255},
        [](testsupport::Pixel texel) { return texel; },
    };
    const auto counts = scenetest::expectOverlay(picture, under, text, overlay);
    EXPECT_GT(counts.ink, 100);
    EXPECT_GT(counts.edge, 10);
    EXPECT_GT(counts.holes, 1000);

    // Every bottle is drawn where its group's transform puts it: the middle of its body, projected with the
    // lit material's 45-degree view, shows something other than the backdrop.
    const auto backdrop = shot(false, false);
    const glm::mat4 projection = sceno::matPerspective(0.7853982f, 16.0f / 9.0f, 0.5f, 20.0f);
    const glm::mat4 view = bottles.scene.getGraph().value.transform;
    for (int i = 0; i < BottleScene::bottleCount; ++i) {
        const sceno::Node& beer = group(bottles, i);
        const glm::vec4 clip = projection * view * beer.value.transform *
                               beer.children.at("bottle")->value.transform *
                               glm::vec4(0.0f, 3.0f, 0.0f, 1.0f);
        const int x = static_cast<int>((clip.x / clip.w + 1.0f) * 0.5f * pictureSize.first);
        const int y = static_cast<int>((1.0f - clip.y / clip.w) * 0.5f * pictureSize.second);
        ASSERT_TRUE(x >= 0 && x < pictureSize.first && !scenetest::inLetterbox(pictureSize, y))
            << "bottle " << i << " projects outside the picture at " << x << "," << y;
        EXPECT_FALSE(scenetest::near(under.at(x, y), backdrop.at(x, y), 4))
            << "bottle " << i << " not drawn at " << x << "," << y;
    }
    EXPECT_GT(scenetest::changedRegion(under, backdrop).count, 1000);

    // Without them only the backdrop is left: warm yellow in the middle fading to dark blue.
    scenetest::expectRadialBackdrop(backdrop, glm::dvec3(0.865, 0.728, 0.562),
                                    glm::dvec3(0.056, 0.072, 0.132));
}

TEST_F(BottleSceneTest, TextMaterialSendsOnlyTheTime) {
    ScrollerShader material(renderer);
    scenetest::expectSendsOnlyTheTime(renderer, material);
}

}  // namespace
