// The frame capture's own promises: the size it refuses, the PNG it writes on request, and the window it
// leaves alone. That its pictures are the scenes' frames at any size is what the scene tests look at.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "frame_capture.h"
#include "gl_context.h"
#include "rgba_image.h"
#include "sceno.h"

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
    const auto path =
        std::filesystem::temp_directory_path() / ("quillfen-snapshot-" + std::to_string(getpid()) + ".png");
    capture::SnapshotSettings settings;
    settings.pngPath = path.string();
    capture::snapshot(renderer, scene, settings);
    EXPECT_GT(std::filesystem::file_size(path), 0u);
    std::filesystem::remove(path);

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

}  // namespace
