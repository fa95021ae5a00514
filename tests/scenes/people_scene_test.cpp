#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "dxt1_image.h"
#include "overlay_picture.h"
#include "people_scene.h"
#include "scene_test_support.h"
#include "snapshot.h"

namespace {

using testsupport::GLContext;

constexpr std::pair<int, int> pictureSize{320, 180};

class PeopleSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scenetest::enterAssetsFolder();
        pack = std::make_unique<pack::Packfile>("assets/assets.pack");
    }

    // Every node hangs from the root except the hat, which hangs from "ukko1_hat".
    static sceno::Node& node(PeopleScene& people, std::string const& name) {
        sceno::Node& root = people.scene.getGraph();
        return name == "hat" ? *root.getNode("ukko1_hat")->getNode("hat") : *root.getNode(name);
    }

    rendo::Renderer& renderer = GLContext::get().renderer();
    std::unique_ptr<pack::Packfile> pack;
};

// Translate * scale * a turn of `angle` radians about x, worked out in double precision.
glm::mat4 placedTilted(glm::vec3 position, float scale, double angle) {
    const glm::dquat tilt(std::cos(angle / 2.0), std::sin(angle / 2.0), 0.0, 0.0);
    return glm::translate(glm::mat4(1.0f), position) * glm::scale(glm::mat4(1.0f), glm::vec3(scale)) *
           glm::mat4(glm::mat4_cast(tilt));
}

TEST_F(PeopleSceneTest, CameraOrbitsTheSofaAndTheHatAndGlassesTilt) {
    // Each case holds from its key row until the next case's; the camera_pos tracks are the orbit's angle (in
    // units of 3.14 rad), height and radius.
    struct Case {
        int row;
        float hatR, angle, height, radius;
        glm::vec3 target;
        glm::vec3 eye;
        double hatTilt, glassesTilt;
    };
    // clang-format off
    const std::vector<Case> cases = {
        // At rest the tilt is not zero.
        {0, 0.0f, 0.0f, 0.35f, 2.6f, {0.0f, 0.08f, 0.0f}, {2.6f, 0.35f, 0.0f}, 0.1499878, 0.2999757},
        // A quarter orbit; the tilt vanishes near hat_r = 0.5958.
        {100, 0.5958f, 0.5f, 0.5f, 2.0f, {0.1f, 0.0f, -0.2f}, {0.0015927f, 0.5f, 1.9999994f}, 0.0, 0.0},
        // Half an orbit, to the far side.
        {200, 1.0f, 1.0f, 0.2f, 3.0f, {0.0f, 0.1f, 0.0f}, {-2.9999962f, 0.2f, 0.0047780f}, 0.1499137, 0.2998275},
    };
    // clang-format on
    std::map<std::string, std::vector<sync_key>> keys;
    for (const auto& c : cases) {
        const float values[] = {c.hatR, c.angle, c.height, c.radius, c.target.x, c.target.y, c.target.z};
        const char* names[] = {"hat_r",        "camera_pos_x", "camera_pos_y", "camera_pos_z",
                               "camera_tgt_x", "camera_tgt_y", "camera_tgt_z"};
        for (std::size_t i = 0; i < std::size(names); ++i) {
            keys[names[i]].push_back({c.row, values[i], KEY_STEP});
        }
    }
    scenetest::OwnTracks tracks(keys);
    PeopleScene people(renderer, *pack, tracks.device(), pictureSize);

    for (const auto& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row));
        people.update(renderer, (c.row + 50) * 60.0 / 2048.0, tracks.device());
        scenetest::expectMatrixNear(people.scene.getGraph().value.transform,
                                    glm::lookAt(c.eye, c.target, glm::vec3(0, 1, 0)), "camera");
        // The hat's group and the glasses keep their places and scales; only their turn about x changes.
        scenetest::expectMatrixNear(node(people, "ukko1_hat").value.transform,
                                    placedTilted({-0.5f, 0.75f, -0.36f}, 0.2f, c.hatTilt), "hat group");
        scenetest::expectMatrixNear(node(people, "ukko2_glasses").value.transform,
                                    placedTilted({0.5f, 0.67f, -0.35f}, 0.2f, c.glassesTilt), "glasses");
        scenetest::expectMatrixNear(node(people, "hat").value.transform,
                                    placedTilted({0.0f, 0.5f, 0.0f}, 1.0f, 0.0), "hat");
    }
}

TEST_F(PeopleSceneTest, BannerOverTheSeatedPairOnTheYellowBackdropInsideTheLetterbox) {
    const double time = 1.3;
    scenetest::OwnTracks tracks({
        {"camera_pos_x", scenetest::constant(0.45f)},
        {"camera_pos_y", scenetest::constant(0.45f)},
        {"camera_pos_z", scenetest::constant(4.5f)},
        {"camera_tgt_y", scenetest::constant(0.05f)},
    });
    PeopleScene people(renderer, *pack, tracks.device(), pictureSize);
    people.update(renderer, time, tracks.device());
    testsupport::FrameCapture capture(renderer, pictureSize);
    const auto shot = [&](std::vector<std::string> const& hidden) {
        return scenetest::captureWithout(
            capture, people.scene, time, hidden,
            [&](std::string const& name) -> sceno::Node& { return node(people, name); });
    };

    const auto picture = capture.capture(people.scene, scenetest::drawnAt(time, "people-scene.png"));
    scenetest::expectLetterboxBlack(picture);

    // The banner: the image's own colours, a teal shadow where a letter lies 0.004 back in both directions,
    // the scene elsewhere.
    const auto under = shot({"scroller"});
    const auto banner = testsupport::decodeDxt1(pack->getFile("pants.dds", true), 3840, 2160);
    const scenetest::Overlay overlay{
        [time](glm::dvec2 position) {
            glm::dvec2 p = position;
            p.y += 0.3;
            const double wave = std::sin(position.x * 7.0 - time);
            p.y = p.y * (wave * 0.5 + 1.0) + wave * 0.05;
            p.y = -p.y;
            return (p + 1.0) * 0.5;
        },
        {-0.004, -0.004},
        {10, 56, 56, 255},
        [](testsupport::Pixel texel) { return texel; },
    };
    const auto counts = scenetest::expectOverlay(picture, under, banner, overlay);
    EXPECT_GT(counts.ink, 100);
    EXPECT_GT(counts.edge, 10);
    EXPECT_GT(counts.holes, 1000);

    // Seen from the front: the first person on the left under the hat, the second on the right behind the
    // glasses, the sofa between them with its legs below.
    const auto region = [&](const char* name) {
        return scenetest::changedRegion(under, shot({"scroller", name}));
    };
    const auto sofa = region("sofa");
    const auto legs = region("legs");
    const auto first = region("ukko1");
    const auto hat = region("hat");
    const auto second = region("ukko2");
    const auto glasses = region("ukko2_glasses");
    for (const auto* part : {&sofa, &legs, &first, &hat, &second, &glasses}) {
        EXPECT_GT(part->count, 5);
    }
    EXPECT_LT(first.centreX, pictureSize.first / 2.0);
    EXPECT_GT(second.centreX, pictureSize.first / 2.0);
    EXPECT_GT(sofa.centreX, first.centreX);
    EXPECT_LT(sofa.centreX, second.centreX);
    EXPECT_GT(legs.centreY, sofa.centreY);
    EXPECT_TRUE(first.contains(hat.centreX, first.centreY)) << hat.centreX;
    EXPECT_LT(hat.centreY, first.centreY);
    EXPECT_TRUE(second.contains(glasses.centreX, glasses.centreY))
        << glasses.centreX << "," << glasses.centreY;
    EXPECT_LT(glasses.centreY, second.centreY);

    // Without them only the backdrop is left: warm yellow in the middle fading to teal.
    scenetest::expectRadialBackdrop(
        shot({"scroller", "sofa", "legs", "ukko1", "hat", "ukko2", "ukko2_glasses"}), {1.0, 0.85, 0.66},
        {0.0, 0.39, 0.39});
}

}  // namespace
