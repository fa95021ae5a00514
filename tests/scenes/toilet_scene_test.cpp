/*
 * Checks a scene of a toilet under a text overlay at three levels: the transforms its nodes hold,
 * the pixels it draws, and the uniforms and textures it binds. The tests that build a scene do so
 * from the shared renderer, an asset pack and a set of tracks written in the test, then call
 * update with a time before reading nodes or drawing. Expected values are worked out separately on
 * the CPU, from matrices or from the text image decoded out of the pack. The last test also builds
 * from a pack with one texture left out and expects the constructor to throw.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "dxt1_image.h"
#include "overlay_picture.h"
#include "pack_writer.h"
#include "scene_test_support.h"
#include "snapshot.h"
#include "temporary_folder.h"
#include "toilet_scene.h"

namespace {

using testsupport::GLContext;

constexpr std::pair<int, int> pictureSize{320, 180};

class ToiletSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The pack's path below is relative, so the folder has to be entered before the pack is
        // opened.
        scenetest::enterAssetsFolder();
        pack = std::make_unique<pack::Packfile>("assets/assets.pack");
    }

    // The nodes of the scene by name: "scroller" and "toilet" on the root, "bowl" under "toilet", "lid"
    // under "bowl".
    static sceno::Node& node(ToiletScene& toilet, std::string const& name) {
        sceno::Node& root = toilet.scene.getGraph();
        if (name == "scroller" || name == "toilet") {
            return *root.getNode(name);
        }
        // Any name not matched so far leads to the bowl, and all but "bowl" itself end at the lid.
        sceno::Node* bowl = root.getNode("toilet")->getNode("bowl");
        return name == "bowl" ? *bowl : *bowl->getNode("lid");
    }

    rendo::Renderer& renderer = GLContext::get().renderer();
    // gtest makes a new fixture object for each test, so each opens its own pack, while the
    // renderer is borrowed from GLContext.
    std::unique_ptr<pack::Packfile> pack;
};

// A turn of `angle` radians about a unit axis, worked out in double precision.
glm::mat4 turned(double angle, glm::dvec3 axis) {
    // A quaternion holds half the angle: a quarter turn about y gives w = y = 0.7071. The axis
    // must have unit length, or the matrix would no longer be a pure rotation.
    const glm::dvec3 v = axis * std::sin(angle / 2.0);
    return glm::mat4(glm::mat4_cast(glm::dquat(std::cos(angle / 2.0), v.x, v.y, v.z)));
}

glm::mat4 translated(glm::vec3 position) {
    return glm::translate(glm::mat4(1.0f), position);
}

TEST_F(ToiletSceneTest, TracksTurnTheToiletAndItsLidFromTheTimeAlone) {
    // Both tracks ramp over the first 128 rows and then hold: "burger_rotate" from 0 to 1, "lid_rotate" from
    // 0 to -1 (the lid opening).
    const glm::vec3 eye(0.2f, 0.45f, 1.4f);
    const glm::vec3 target(0.0f, 0.1f, 0.0f);
    scenetest::OwnTracks tracks({
        {"camera_pos_x", scenetest::constant(eye.x)},
        {"camera_pos_y", scenetest::constant(eye.y)},
        {"camera_pos_z", scenetest::constant(eye.z)},
        {"camera_tgt_x", scenetest::constant(target.x)},
        {"camera_tgt_y", scenetest::constant(target.y)},
        {"camera_tgt_z", scenetest::constant(target.z)},
        {"burger_rotate", {{0, 0.0f, KEY_LINEAR}, {128, 1.0f, KEY_STEP}}},
        {"lid_rotate", {{0, 0.0f, KEY_LINEAR}, {128, -1.0f, KEY_STEP}}},
    });
    // The three checks before the loop read what the constructor alone sets. The toilet's w of
    // 0.000796 is cos(1.57), so its half turn is 3.14 rather than an exact pi.
    ToiletScene toilet(renderer, *pack, tracks.device(), pictureSize);

    const glm::mat4 bowl = translated({0.0f, 0.2f, 0.0f}) * glm::scale(glm::mat4(1.0f), glm::vec3(0.07f));
    // Each node's own transform is compared, so the bowl's scale of 0.07 does not appear in the
    // lid's offset.
    const glm::mat4 hinge = translated({0.0f, 0.1f, -1.7f});
    // Until the first update the toilet stands half turned about y.
    scenetest::expectMatrixNear(node(toilet, "toilet").value.transform,
                                glm::mat4_cast(glm::quat(0.0007962743f, 0.0f, 0.9999997f, 0.0f)),
                                "toilet at construction");
    scenetest::expectMatrixNear(node(toilet, "bowl").value.transform, bowl, "bowl at construction");
    scenetest::expectMatrixNear(node(toilet, "lid").value.transform, hinge, "lid at construction");

    // Out of order and back again: every frame follows from its own time.
    for (const double time : {2.0, 0.0, 5.0, 0.75, 2.0}) {
        SCOPED_TRACE("time " + std::to_string(time));
        toilet.update(renderer, time, tracks.device());
        // The time becomes a row, then a share of the 128-row ramp: 0.75 s is row 25.6 and a share
        // of 0.2, 2 s is row 68.27 and 0.533. The ramp ends at 3.75 s, so 5 s is held at 1.
        const double share = std::min(time * 2048.0 / 60.0 / 128.0, 1.0);
        // One unit of "burger_rotate" is a clockwise turn seen from above, one of "lid_rotate" half a turn.
        scenetest::expectMatrixNear(node(toilet, "toilet").value.transform, turned(share * -6.28, {0, 1, 0}),
                                    "toilet");
        // The lid turns about its own origin first and is then moved to the hinge. The other order
        // would swing the hinge offset round as well.
        scenetest::expectMatrixNear(node(toilet, "lid").value.transform,
                                    hinge * turned(-share * 3.14, {1, 0, 0}), "lid");
        scenetest::expectMatrixNear(node(toilet, "bowl").value.transform, bowl, "bowl");
        // The root of the graph carries the view matrix, so the camera is checked there.
        scenetest::expectMatrixNear(toilet.scene.getGraph().value.transform,
                                    glm::lookAt(eye, target, glm::vec3(0, 1, 0)), "camera");
    }
}

TEST_F(ToiletSceneTest, TextOverTheToiletOnTheTealBackdropInsideTheLetterbox) {
    const double time = 1.3;
    scenetest::OwnTracks tracks({
        {"camera_pos_y", scenetest::constant(0.45f)},
        {"camera_pos_z", scenetest::constant(1.4f)},
        {"camera_tgt_y", scenetest::constant(0.1f)},
        {"burger_rotate", scenetest::constant(0.1f)},
        {"lid_rotate", scenetest::constant(-0.3f)},
    });
    ToiletScene toilet(renderer, *pack, tracks.device(), pictureSize);
    toilet.update(renderer, time, tracks.device());
    testsupport::FrameCapture capture(renderer, pictureSize);
    // Draws the same moment again with the named nodes left out, so that two pictures differ just
    // by what was hidden.
    const auto shot = [&](std::vector<std::string> const& hidden) {
        return scenetest::captureWithout(
            capture, toilet.scene, time, hidden,
            [&](std::string const& name) -> sceno::Node& { return node(toilet, name); });
    };

    const auto picture = capture.capture(toilet.scene, scenetest::drawnAt(time, "toilet-scene.png"));
    scenetest::expectLetterboxBlack(picture);

    // The text: light where the image has ink, the dark edge just under each letter, the scene elsewhere.
    const auto under = shot({"scroller"});
    const auto text = testsupport::decodeDxt1(pack->getFile("queue_main.dds", true), 3840, 2160);
    const scenetest::Overlay overlay{
        [time](glm::dvec2 position) {
            // Flips y and maps -1..1 to 0..1, so position (-1, 1) lands on image point (0, 0).
            glm::dvec2 p = (glm::dvec2(position.x, -position.y) + 1.0) * 0.5;
            // The ripple scales the point away from or towards that corner by up to 4 percent. At
            // the centre and time 1.3, sin(1.3) is 0.964, so 0.5 becomes 0.519.
            return p * (std::sin(position.x * 10.0 + time) * 0.04 + 1.0);
        },
        {0.0, -0.008},
        {148, 77, 26, 255},
        [](testsupport::Pixel) {
            return testsupport::Pixel{217, 112, 41, 255};
        },
    };
    const auto counts = scenetest::expectOverlay(picture, under, text, overlay);
    // The minimum counts make sure ink, edge and empty areas were all really met; without them a
    // picture lacking one kind could still pass.
    EXPECT_GT(counts.ink, 100);
    EXPECT_GT(counts.edge, 10);
    EXPECT_GT(counts.holes, 1000);

    // The toilet stands in the middle of the picture, with its lid over the bowl.
    const auto bowl = scenetest::changedRegion(under, shot({"scroller", "bowl"}));
    const auto lid = scenetest::changedRegion(under, shot({"scroller", "lid"}));
    EXPECT_GT(bowl.count, 500);
    // The centre may lie within 32 pixels of x = 160 and 45 of y = 90.
    EXPECT_NEAR(bowl.centreX, pictureSize.first / 2.0, pictureSize.first * 0.1);
    EXPECT_NEAR(bowl.centreY, pictureSize.second / 2.0, pictureSize.second * 0.25);
    EXPECT_GT(lid.count, 50);
    EXPECT_TRUE(bowl.contains(lid.centreX, lid.centreY)) << lid.centreX << "," << lid.centreY;

    // Without them only the backdrop is left: teal in the middle fading to a deep blue-green.
    scenetest::expectRadialBackdrop(shot({"scroller", "bowl", "lid"}), glm::dvec3(0.3, 0.6, 0.62),
                                    glm::dvec3(0.02, 0.1, 0.14));
}

TEST_F(ToiletSceneTest, TextMaterialSendsBothSamplerUnitsAndTheTime) {
    ToiletShader material(renderer, 16.0f / 9.0f);
    EXPECT_EQ(material.aspect, 16.0f / 9.0f);
    const sceno::DisplayObject object{};
    const sceno::DisplayListItem item("scroller", glm::vec3(0.0f), unrotated, glm::vec3(1.0f));
    const auto commands = material.getUniformCommands(glm::mat4(1.0f), object, item, {}, 2.5);
    // An assertion rather than an expectation, because the lines below index into the list and
    // rely on its order.
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_TRUE(commands[0].first.isValid());
    EXPECT_EQ(commands[0].first.get(), renderer.getUniform(material.program, "tex_color").get());
    // std::get throws when the value holds another type, so this checks that a sampler unit is
    // sent as an int as well as its number.
    EXPECT_EQ(std::get<int>(commands[0].second), 0);
    // The border's unit, which the overlay never samples: the handle is the program's (none), the value 1.
    EXPECT_EQ(commands[1].first.get(), renderer.getUniform(material.program, "tex_normal").get());
    EXPECT_EQ(std::get<int>(commands[1].second), 1);
    EXPECT_TRUE(commands[2].first.isValid());
    EXPECT_EQ(commands[2].first.get(), renderer.getUniform(material.program, "time").get());
    EXPECT_EQ(std::get<float>(commands[2].second), 2.5f);
    EXPECT_TRUE(material.getUniformArrayCommands(object, item, {}, 2.5).empty());
}

TEST_F(ToiletSceneTest, TheTextsBorderIsBoundOnUnitOneAndAPackWithoutItStopsTheScene) {
    scenetest::OwnTracks tracks({});
    {
        ToiletScene toilet(renderer, *pack, tracks.device(), pictureSize);
        toilet.update(renderer, 0.0, tracks.device());
        const sceno::DisplayListItem& item = node(toilet, "scroller").value;
        // The command is inspected directly, its texture index being the unit, since the overlay's
        // pixels would not show whether the border is bound.
        const rendo::DrawCommand command =
            toilet.scene.drawDisplayItem(glm::mat4(1.0f), item, rendo::FrameBuffer(), 0.0);
        EXPECT_TRUE(command.textures[0].isValid());
        EXPECT_TRUE(command.textures[1].isValid()) << "the border on unit 1";
        // Rules out one texture being bound on both units.
        EXPECT_NE(command.textures[1].get(), command.textures[0].get());
        // The scene's GPU objects are released while the scene still exists, before the block
        // ends.
        toilet.scene.deleteGpuObjects(renderer);
    }

    // The same pack less the border.
    const testsupport::TemporaryFolder folder("toilet-pack");
    std::vector<pack::PackEntry> entries;
    for (const auto& [name, chunk] : pack->getChunks()) {
        if (name != "queue_border.dds") {
            // The same flag goes to both calls, so that the length belongs to the bytes returned.
            const std::uint8_t* bytes = pack->getFile(name, false);
            entries.push_back({name, {bytes, bytes + pack->getBytesAvailable(name, false)}});
        }
    }
    pack::writePack(folder.file("assets.pack"), entries);
    // Declared after the folder, so the pack is destroyed before the folder that holds its file.
    const pack::Packfile withoutBorder(folder.file("assets.pack"));
    try {
        ToiletScene toilet(renderer, withoutBorder, tracks.device(), pictureSize);
        // Reached only when the constructor returns normally. An exception of another type passes
        // the handler below and fails the test through gtest.
        ADD_FAILURE() << "built without its border";
    } catch (const std::out_of_range& error) {
        // The exact message shows that the border was the file found missing, not some other entry
        // lost in the copy.
        EXPECT_EQ(std::string(error.what()), "No such file in pack: queue_border.dds");
    }
}

}  // namespace
