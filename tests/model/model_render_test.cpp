// A loaded model drawn by a whole scene: the loader's arrays reach the GL and the standard material lights
// them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "fixtures.h"
#include "gl_context.h"
#include "model_loader.h"
#include "sceno.h"
#include "snapshot.h"
#include "temporary_folder.h"

namespace {

using testsupport::GLContext;

const glm::quat zeroQuaternion(0.0f, 0.0f, 0.0f, 0.0f);

int brightness(const testsupport::Pixel& p) {
    return p.r + p.g + p.b;
}

TEST(ModelRender, LoadedCubeIsDrawnLitWithOneShadePerFace) {
    auto& renderer = GLContext::get().renderer();
    testsupport::TemporaryFolder folder{"models"};
    const std::string path = folder.file("cube.glb");
    writeModel(path, {{modeltest::cubeMesh()}, glm::mat4(1.0f)});

    sceno::Scene scene;
    scene.init(renderer, {160, 90});
    scene.resetPostPasses();
    scene.addPostPass(renderer, sceno::shader_letterbox, {});
    scene.addPostPass(renderer, sceno::shader_gamma_encode, {});
    scene.setSkyboxColor(glm::vec3(0.2f, 0.4f, 0.6f));

    testing::internal::CaptureStdout();
    sceno::DisplayObject cube = loadModel(renderer, path, false);
    testing::internal::GetCapturedStdout();
    cube.color = glm::vec3(0.9f, 0.6f, 0.3f);
    cube.ambient = 0.1f;
    cube.diffuse = 1.0f;
    cube.specular = 0.0f;
    cube.shininess = 30.0f;
    scene.addObject("cube", std::move(cube));
    scene.getGraph().addNode("cube",
                             sceno::DisplayListItem("cube", glm::vec3(0), zeroQuaternion, glm::vec3(1)));
    // Light from the upper right front, so top, right and front faces each get a different share.
    scene.addLight({glm::vec3(1.0f, 4.0f, 2.5f), glm::vec3(1.0f), glm::vec3(0.0f)});
    scene.lookAt(glm::vec3(1.6f, 1.4f, 2.2f), glm::vec3(0), glm::vec3(0, 1, 0));

    testsupport::SnapshotSettings settings;
    if (const char* folderForPictures = std::getenv("QUILLFEN_TEST_PICTURES")) {
        settings.pngPath = std::string(folderForPictures) + "/loaded-cube.png";
    }
    const auto image = testsupport::snapshot(renderer, scene, settings);

    const auto sky = image.at(20, 45);
    EXPECT_NEAR(sky.r, 51, 1);
    EXPECT_NEAR(sky.b, 153, 1);
    const auto bar = image.at(80, 2);
    EXPECT_EQ(brightness(bar), 0) << "letterbox bar";

    // Sample the three faces seen from the camera; each is lit and none is the sky.
    const testsupport::Pixel top = image.at(80, 30), front = image.at(72, 55), right = image.at(92, 55);
    for (const auto& face : {top, front, right}) {
        EXPECT_GT(face.r, face.b) << "the cube's orange, not the blue sky";
        EXPECT_GT(brightness(face), 60);
    }
    EXPECT_GT(std::abs(brightness(top) - brightness(front)), 10);
    EXPECT_GT(std::abs(brightness(front) - brightness(right)), 10);
}

}  // namespace
