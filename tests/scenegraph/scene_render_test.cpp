// One whole frame of a scene rendered for real (llvmpipe) and read back, and a scene giving back every GL
// object it holds.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "gl_context.h"
#include "image.h"
#include "sceno.h"
#include "snapshot.h"

namespace {

using testsupport::GLContext;
using testsupport::Image;
using testsupport::Pixel;

const glm::quat zeroQuaternion(0.0f, 0.0f, 0.0f, 0.0f);

// Set QUILLFEN_TEST_PICTURES to a folder to keep the frames these tests look at.
std::string picturePath(const std::string& name) {
    const char* folder = std::getenv("QUILLFEN_TEST_PICTURES");
    return folder != nullptr ? std::string(folder) + "/" + name + ".png" : std::string();
}

void expectPixelNear(const Pixel& pixel, int r, int g, int b, int tolerance, const std::string& where) {
    EXPECT_NEAR(pixel.r, r, tolerance) << where;
    EXPECT_NEAR(pixel.g, g, tolerance) << where;
    EXPECT_NEAR(pixel.b, b, tolerance) << where;
}

// A 2 x 2 square facing +z with full tangent frame and uvs 0 to 1.
rendo::VertexArray makeSquare(rendo::Renderer& renderer) {
    const float positions[] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
    const float uvs[] = {0, 0, 1, 0, 1, 1, 0, 1};
    const float normals[] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    const float tangents[] = {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0};
    const float bitangents[] = {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0};
    const unsigned indices[] = {0, 1, 2, 2, 3, 0};
    return renderer.createIndexedBuffer(positions, 12, indices, 6, uvs, 8, normals, 12, tangents, 12,
                                        bitangents, 12);
}

// A square three units in front of the camera, lit by the standard material.
sceno::DisplayObject squareObject(rendo::Renderer& renderer) {
    sceno::DisplayObject object{};
    object.modelTransform = glm::mat4(1.0f);
    object.vertexArray = makeSquare(renderer);
    object.color = glm::vec3(0.8f);
    object.ambient = 0.5f;
    object.diffuse = 0.5f;
    object.specular = 0.0f;
    object.shininess = 30.0f;
    return object;
}

void placeSquare(sceno::Scene& scene) {
    scene.getGraph().addNode(
        "square", sceno::DisplayListItem("square", glm::vec3(0, 0, -3), zeroQuaternion, glm::vec3(1)));
}

constexpr const char* constantBackground = R"glsl(#version 450
uniform vec2 resolution;
uniform float time;
out vec4 outputColor;
void main() {
    outputColor = vec4(0.5, 0.2176, 0.0, 1.0);
}
)glsl";

constexpr const char* resolutionAndTimeBackground = R"glsl(#version 450
uniform vec2 resolution;
uniform float time;
out vec4 outputColor;
void main() {
    outputColor = vec4(resolution.x / 255.0, resolution.y / 255.0, time / 10.0, 1.0);
}
)glsl";

TEST(SceneRender, SkyColourReachesTheWindowUnchangedThroughCopyAndGamma) {
    auto& renderer = GLContext::get().renderer();
    sceno::Scene scene;
    scene.init(renderer, {GLContext::width, GLContext::height});
    scene.setSkyboxColor(glm::vec3(0.2f, 0.4f, 0.6f));

    // The real road: the last pass writes the window's back buffer, as in the player.
    renderer.clear(0.01f, 0.01f, 0.01f);
    scene.draw(renderer, 0.0);
    renderer.finish();
    const Image window =
        capture::getImage(renderer, rendo::FrameBuffer(), 0, 0, GLContext::width, GLContext::height);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{32, 32}, std::pair{63, 0}, std::pair{10, 50}}) {
        expectPixelNear(window.at(x, y), 51, 102, 153, 1,
                        "window pixel " + std::to_string(x) + "," + std::to_string(y));
    }

    // The snapshot of the same frame is the same picture.
    const Image snapshot = testsupport::snapshot(renderer, scene);
    ASSERT_EQ(snapshot.width, window.width);
    ASSERT_EQ(snapshot.height, window.height);
    EXPECT_EQ(snapshot.rgba, window.rgba);
}

// A cube map of one DXT1 block a face (4 x 4, both endpoints the face's RGB565 colour, every index 0): -Z
// red, every other face green.
rendo::Texture redBehindGreenCubemap(rendo::Renderer& renderer) {
    const auto block = [](std::uint16_t colour) {
        const auto low = static_cast<std::uint8_t>(colour & 0xff);
        const auto high = static_cast<std::uint8_t>(colour >> 8);
        return std::array<std::uint8_t, 8>{low, high, low, high, 0, 0, 0, 0};
    };
    const std::array<std::uint8_t, 8> red = block(0xf800);
    const std::array<std::uint8_t, 8> green = block(0x07e0);
    const void* faces[6] = {green.data(), green.data(), green.data(), green.data(), green.data(), red.data()};
    rendo::Texture cubemap = renderer.createCubemap();
    renderer.uploadCubemap(cubemap, 4, 4, faces);
    return cubemap;
}

TEST(SceneRender, SkyboxWithACubeMapShowsTheFaceInTheViewDirectionInBothFrameStyles) {
    auto& renderer = GLContext::get().renderer();
    sceno::Scene scene;
    scene.init(renderer, {32, 32});
    scene.setSkyboxColor(glm::vec3(0.2f, 0.4f, 0.6f));
    scene.setSkyboxTexture(redBehindGreenCubemap(renderer));
    for (const sceno::FrameStyle style : {sceno::FrameStyle::Complete, sceno::FrameStyle::SeenPixels}) {
        scene.setFrameStyle(renderer, style);
        // The camera at the identity looks down -z.
        scene.getGraph().value.transform = glm::mat4(1.0f);
        expectPixelNear(testsupport::snapshot(renderer, scene).at(16, 16), 255, 0, 0, 1, "ahead: -z");
        // Turned to look down +x.
        scene.lookAt(glm::vec3(0.0f), glm::vec3(1, 0, 0), glm::vec3(0, 1, 0));
        expectPixelNear(testsupport::snapshot(renderer, scene).at(16, 16), 0, 255, 0, 1, "turned: +x");
    }
    scene.deleteGpuObjects(renderer);
}

TEST(SceneRender, UnsetSkyIsBlack) {
    auto& renderer = GLContext::get().renderer();
    sceno::Scene scene;
    scene.init(renderer, {32, 32});
    const Image image = testsupport::snapshot(renderer, scene);
    expectPixelNear(image.at(16, 16), 0, 0, 0, 0, "centre");
}

TEST(SceneRender, LetterboxBlacksOutTheTopAndBottom45RowsAt640x360) {
    auto& renderer = GLContext::get().renderer();
    sceno::Scene scene;
    scene.init(renderer, {640, 360});
    scene.resetPostPasses();
    scene.addPostPass(renderer, sceno::shader_letterbox, {});
    scene.addPostPass(renderer, sceno::shader_gamma_encode, {});
    scene.setSkyboxColor(glm::vec3(0.2f, 0.4f, 0.6f));

    testsupport::SnapshotSettings settings;
    settings.pngPath = picturePath("letterbox-640x360");
    const Image image = testsupport::snapshot(renderer, scene, settings);
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 360);
    int wrongRows = 0;
    for (int y = 0; y < 360; ++y) {
        const bool bar = y < 45 || y >= 315;
        for (int x = 0; x < 640; x += 7) {
            const Pixel p = image.at(x, y);
            const bool ok = bar ? testsupport::isBlack(p) : testsupport::near(p, {51, 102, 153, 255}, 1);
            if (!ok) {
                ADD_FAILURE() << "row " << y << " column " << x
                              << (bar ? " should be black" : " should be sky");
                ++wrongRows;
                break;
            }
        }
        if (wrongRows > 5) {
            break;
        }
    }
}

TEST(SceneRender, GammaPassEncodesLinearHalfAsAbout186) {
    auto& renderer = GLContext::get().renderer();
    sceno::Scene scene;
    scene.init(renderer, {32, 32});
    scene.setBackground(renderer, constantBackground);
    const Image image = testsupport::snapshot(renderer, scene);
    // 0.5^(1/2.2) = 0.7297 and 0.2176^(1/2.2) = 0.5.
    expectPixelNear(image.at(16, 16), 186, 128, 0, 1, "centre");
}

TEST(SceneRender, BackgroundReceivesTheResolutionAndTheTime) {
    auto& renderer = GLContext::get().renderer();
    sceno::Scene scene;
    scene.init(renderer, {96, 48});
    // A copy pass alone writes the background's values to the window as they are.
    scene.resetPostPasses();
    scene.addPostPass(renderer, sceno::post_pass0_frag_src, {});
    scene.setSkyboxColor(glm::vec3(1.0f));
    scene.setBackground(renderer, resolutionAndTimeBackground);
    testsupport::SnapshotSettings settings;
    settings.time = 1.5;
    const Image image = testsupport::snapshot(renderer, scene, settings);
    expectPixelNear(image.at(5, 5), 96, 48, 38, 1, "corner");
    expectPixelNear(image.at(90, 40), 96, 48, 38, 1, "other corner");
}

struct LightingCase {
    const char* label;
    bool withLight;
    int expected;  // encoded centre value
};

class SceneLighting : public testing::TestWithParam<LightingCase> {};

TEST_P(SceneLighting, LitSquareShowsAmbientAloneOrAmbientPlusDiffuse) {
    auto& renderer = GLContext::get().renderer();
    sceno::Scene scene;
    scene.init(renderer, {64, 64});
    scene.addObject("square", squareObject(renderer));
    placeSquare(scene);
    if (GetParam().withLight) {
        // At the camera, straight in front of the square's centre: cos = 1 there.
        scene.addLight({glm::vec3(0, 0, 0), glm::vec3(1.0f), glm::vec3(1.0f)});
    }
    testsupport::SnapshotSettings settings;
    settings.pngPath = picturePath(std::string("lit-square-") + GetParam().label);
    const Image image = testsupport::snapshot(renderer, scene, settings);
    const int v = GetParam().expected;
    expectPixelNear(image.at(32, 32), v, v, v, 2, "centre of the square");
    expectPixelNear(image.at(0, 0), 0, 0, 0, 0, "corner shows the black sky");
}

// Colour 0.8 decodes to 0.8^2.2; ambient 0.5 x 0.1 light gives 0.05, diffuse 0.5 x 1 adds 0.5; encoding
// takes the 2.2 off again: (0.05)^(1/2.2) x 0.8 = 52 and (0.55)^(1/2.2) x 0.8 = 155.5 of 255.
INSTANTIATE_TEST_SUITE_P(Lights, SceneLighting,
                         testing::Values(LightingCase{"without-lights", false, 52},
                                         LightingCase{"one-light-at-the-camera", true, 156}),
                         [](const auto& info) {
                             std::string name = info.param.label;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

class SceneCutOut : public testing::TestWithParam<bool> {};

TEST_P(SceneCutOut, TransparentObjectDropsExactlyBlackTexels) {
    const bool transparent = GetParam();
    auto& renderer = GLContext::get().renderer();
    sceno::Scene scene;
    scene.init(renderer, {64, 64});
    scene.setSkyboxColor(glm::vec3(0.2f, 0.4f, 0.6f));
    sceno::DisplayObject object = squareObject(renderer);
    // Left texel exactly black, right texel (1/255, 0, 0): only the left one may be cut out.
    object.colorTexture = renderer.createTexture2d(rendo::TextureFormat::RGB8, 2, 1);
    const unsigned char texels[] = {0, 0, 0, 1, 0, 0};
    renderer.uploadTexture2d(object.colorTexture, 2, 1, texels);
    object.transparent = transparent;
    scene.addObject("square", std::move(object));
    placeSquare(scene);

    const Image image = testsupport::snapshot(renderer, scene);
    // The square spans about x = 6 to 57; its left quarter samples only the black texel, its right one only
    // the other.
    if (transparent) {
        expectPixelNear(image.at(12, 32), 51, 102, 153, 1, "cut-out shows the sky");
    } else {
        expectPixelNear(image.at(12, 32), 0, 0, 0, 1, "black texel drawn");
    }
    expectPixelNear(image.at(52, 32), 0, 0, 0, 1, "nearly black texel drawn");
}

INSTANTIATE_TEST_SUITE_P(Transparency, SceneCutOut, testing::Bool());

TEST(SceneRelease, DeletingTheGpuObjectsGivesBackEverythingTheSceneMadeOrWasGivenOnce) {
    auto& renderer = GLContext::get().renderer();
    const rendo::LiveObjects before = renderer.getLiveObjects();
    {
        sceno::Scene scene;
        scene.init(renderer, {32, 32});
        // Every way a scene comes to hold GL objects: a replaced chain, a replaced background, objects with
        // a texture two of them share, and an object with a material of its own.
        scene.resetPostPasses(renderer);
        scene.addPostPass(renderer, sceno::shader_letterbox, {});
        scene.addPostPass(renderer, sceno::shader_gamma_encode, {});
        scene.setBackground(renderer, constantBackground);
        scene.setBackground(renderer, resolutionAndTimeBackground);
        const rendo::Texture shared = renderer.createTexture2d(rendo::TextureFormat::RGB8, 2, 2);
        sceno::DisplayObject first = squareObject(renderer);
        first.colorTexture = shared;
        sceno::DisplayObject second = squareObject(renderer);
        second.colorTexture = shared;
        second.normalTexture = renderer.createTexture2d(rendo::TextureFormat::RGB8, 2, 2);
        second.material = std::make_unique<sceno::DefaultMaterial>(renderer, 1.0f);
        scene.addObject("square", std::move(first));
        scene.addObject("second", std::move(second));
        scene.setSkyboxTexture(redBehindGreenCubemap(renderer));
        placeSquare(scene);
        testsupport::snapshot(renderer, scene);
        // A downsample, replaced by another: the first's objects go at once, the second's with the scene.
        scene.setOutputResolution(renderer, {8, 8});
        scene.setOutputResolution(renderer, {16, 16});
        testsupport::FrameCapture(renderer, {16, 16}, 2.0).capture(scene);
        EXPECT_GT(renderer.getLiveObjects().total(), before.total());

        scene.deleteGpuObjects(renderer);
        const rendo::LiveObjects after = renderer.getLiveObjects();
        EXPECT_EQ(after, before) << "live objects " << after.total() << " after, " << before.total()
                                 << " before";
        EXPECT_THROW(scene.drawFrame(0.0), std::logic_error);
        // Nothing is left to delete a second time.
        scene.deleteGpuObjects(renderer);
    }
    EXPECT_EQ(renderer.getLiveObjects(), before) << "destroying the scene deletes nothing more";
}

}  // namespace
