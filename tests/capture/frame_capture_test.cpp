// The frame capture's own promises: the size it refuses, the PNG it writes on request, the window it leaves
// alone, and streamed frames that are the frames it captures one at a time. That its pictures are the scenes'
// frames at any size is what the scene tests look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "frame_capture.h"
#include "gl_context.h"
#include "rgba_image.h"
#include "sceno.h"
#include "temporary_folder.h"

namespace {

using testsupport::GLContext;

TEST(FrameCapture, RefusesASceneOfAnotherSizeAndWritesPngOnRequest) {
    auto& renderer = GLContext::get().renderer();
    sceno::Scene scene;
    scene.init(renderer, {40, 20});
    {
        capture::FrameCapture frameCapture(renderer, {20, 40});
        EXPECT_THROW(frameCapture.capture(scene), std::invalid_argument);
    }
    const testsupport::TemporaryFolder folder("snapshot");
    const auto path = folder.path() / "snapshot.png";
    capture::SnapshotSettings settings;
    settings.pngPath = path.string();
    capture::snapshot(renderer, scene, settings);
    EXPECT_GT(std::filesystem::file_size(path), 0u);

    settings.pngPath = "/nonexistent-folder/x.png";
    EXPECT_THROW(capture::snapshot(renderer, scene, settings), std::runtime_error);
}

TEST(FrameCapture, LeavesTheWindowAsItWas) {
    auto& renderer = GLContext::get().renderer();
    sceno::Scene scene;
    scene.init(renderer, {32, 16});
    scene.setSkyboxColor(glm::vec3(1.0f));
    renderer.clear(0.2f, 0.4f, 0.6f);
    const capture::Image before =
        capture::getImage(renderer, rendo::FrameBuffer(), 0, 0, GLContext::width, GLContext::height);

    const capture::Image picture = capture::snapshot(renderer, scene);
    EXPECT_EQ(picture.at(16, 8).r, 255) << "the white sky, in the capture's own target";
    const capture::Image after =
        capture::getImage(renderer, rendo::FrameBuffer(), 0, 0, GLContext::width, GLContext::height);
    EXPECT_EQ(after.rgba, before.rgba);
}

// Frames started two at a time come out in order, each the picture capture gives for it, although the scene
// changed before the earlier one was taken out; a frame without a scene is the clear colour alone.
TEST(FrameCapture, StreamedFramesAreTheFramesItCapturesOneAtATime) {
    auto& renderer = GLContext::get().renderer();
    sceno::Scene scene;
    scene.init(renderer, {32, 16});
    capture::FrameCapture frameCapture(renderer, {32, 16});
    const std::vector<glm::vec3> skies{{1.0f, 1.0f, 1.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    std::vector<capture::Image> expected;
    for (const glm::vec3& sky : skies) {
        scene.setSkyboxColor(sky);
        expected.push_back(frameCapture.capture(scene));
    }

    scene.setSkyboxColor(skies[0]);
    frameCapture.startCapture(&scene, {});
    scene.setSkyboxColor(skies[1]);
    frameCapture.startCapture(&scene, {});
    EXPECT_THROW(frameCapture.startCapture(&scene, {}), std::logic_error);
    EXPECT_EQ(frameCapture.finishCapture().rgba, expected[0].rgba);
    scene.setSkyboxColor(skies[2]);
    frameCapture.startCapture(&scene, {});
    EXPECT_EQ(frameCapture.finishCapture().rgba, expected[1].rgba);
    capture::SnapshotSettings grey;
    grey.clearColor = {0.5f, 0.5f, 0.5f};
    frameCapture.startCapture(nullptr, grey);
    EXPECT_EQ(frameCapture.finishCapture().rgba, expected[2].rgba);
    const capture::Image cleared = frameCapture.finishCapture();
    EXPECT_EQ(cleared.at(5, 5).r, 128);
    EXPECT_EQ(cleared.at(5, 5).b, 128);
    EXPECT_THROW(frameCapture.finishCapture(), std::logic_error);
}

}  // namespace
