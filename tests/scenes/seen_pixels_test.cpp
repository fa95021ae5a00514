// A frame drawn over only the pixels that are seen is the frame drawn in full: each case renders a small
// scene for real (llvmpipe) in the complete frame style, then in the seen-pixels style, and again with every
// saving taken out of the seen-pixels commands (no culling, no scissor, depth tested everywhere with the sky
// first and the items in reverse order, every light slot shaded, every pass target cleared), and the three
// pictures must be the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "effect_material.h"
#include "frame_capture.h"
#include "gl_context.h"
#include "mesh_builder.h"
#include "model_loader.h"
#include "model_writer.h"
#include "scene_kit.h"
#include "sceno.h"
#include "shared_shaders.h"
#include "temporary_folder.h"
#include "text_overlay.h"

namespace {

using testsupport::GLContext;

const glm::quat unrotated(0.0f, 0.0f, 0.0f, 0.0f);

// The same commands with the savings taken out, in the order a frame had before them.
std::vector<rendo::DrawCommand> withoutTheSavings(rendo::Renderer& renderer,
                                                  std::vector<rendo::DrawCommand> commands) {
    std::vector<rendo::DrawCommand> clears, backdrops, items, chain;
    for (rendo::DrawCommand command : commands) {
        const bool backdrop = command.depthTest == rendo::DepthTest::Far;
        const bool pass = command.depthTest == rendo::DepthTest::Always;
        command.depthTest = rendo::DepthTest::Less;
        command.cullBackFaces = false;
        command.area = rendo::TargetArea{};
        command.clearColor.reset();
        command.clearDepth = true;
        const rendo::Uniform lightCount = renderer.getUniform(command.program, "light_count");
        for (auto& [uniform, value] : command.uniforms) {
            if (lightCount.isValid() && uniform.get() == lightCount.get()) {
                value = static_cast<int>(sceno::LitUniforms::lightsMax);
            }
        }
        if (pass) {
            if (command.frameBuffer.isValid()) {
                rendo::DrawCommand clear;
                clear.clear = true;
                clear.frameBuffer = command.frameBuffer;
                clears.push_back(clear);
            }
            chain.push_back(std::move(command));
        } else if (command.clear && !command.frameBuffer.isValid()) {
            // The window's clear, if any: the full frame clears the whole window itself, below.
        } else if (command.clear) {
            clears.push_back(std::move(command));
        } else if (backdrop) {
            backdrops.push_back(std::move(command));
        } else {
            items.insert(items.begin(), std::move(command));
        }
    }
    std::vector<rendo::DrawCommand> frame = clears;
    frame.insert(frame.end(), backdrops.begin(), backdrops.end());
    frame.insert(frame.end(), items.begin(), items.end());
    rendo::DrawCommand clearWindow;
    clearWindow.clear = true;
    frame.push_back(clearWindow);
    frame.insert(frame.end(), chain.begin(), chain.end());
    return frame;
}

capture::Image draw(rendo::Renderer& renderer, capture::FrameCapture& frameCapture,
                    std::vector<rendo::DrawCommand> const& commands, std::pair<int, int> size) {
    frameCapture.draw(commands, {0.01f, 0.01f, 0.01f});
    return capture::getImage(renderer, frameCapture.getFrameBuffer(), 0, 0, size.first, size.second);
}

// A lit object of the standard material in one flat colour.
sceno::DisplayObject lit(sceno::DisplayObject object, glm::vec3 color) {
    object.color = color;
    object.ambient = 0.3f;
    object.diffuse = 0.8f;
    object.specular = 0.5f;
    object.shininess = 20.0f;
    return object;
}

// A model file written and read back through the player's loader.
sceno::DisplayObject loadWritten(rendo::Renderer& renderer, MeshDescription mesh, bool doubleSided) {
    const testsupport::TemporaryFolder folder("seen-pixels");
    ModelDescription model;
    model.meshes.push_back(std::move(mesh));
    model.doubleSided = doubleSided;
    writeModel(folder.file("model.glb"), model);
    return loadModel(renderer, folder.file("model.glb"), false);
}

MeshDescription square() {
    MeshBuilder builder;
    builder.addPanel({-1.0f, -1.0f}, {1.0f, 1.0f}, 0.0f);
    return builder.take();
}

void letterbox(sceno::Scene& scene, rendo::Renderer& renderer) {
    scene.resetPostPasses();
    scene.addPostPass(renderer, sceno::shader_letterbox, {});
    scene.addPostPass(renderer, sceno::shader_gamma_encode, {});
    scene.setPictureRows(*sceno::letterboxRows(scene.getResolution()));
}

// A full-screen picture whose ink lies on the top and bottom edges of the letterbox's picture and runs on
// into the bars (from the clip position: |y| from 0.675 to 0.9, the picture ending at 0.75), over nothing
// elsewhere.
constexpr char edgeText[] = R"glsl(#version 450
in vec2 position;
out vec4 outputColor;
void main() {
    float band = abs(position.y) / 0.75;
    if (band < 0.9 || band > 1.2) {
        discard;
    }
    outputColor = vec4(0.9, 0.8, 0.1, 1.0);
}
)glsl";

class EdgeText : public sceno::Material {
  public:
    explicit EdgeText(rendo::Renderer& renderer) : Material(renderer, scroller_vert, edgeText, nullptr) {}
    rendo::UniformList getUniformCommands(glm::mat4 const&, sceno::DisplayObject const&,
                                          sceno::DisplayListItem const&, std::vector<sceno::Light> const&,
                                          double) override {
        return {};
    }
    rendo::UniformArrayList getUniformArrayCommands(sceno::DisplayObject const&,
                                                    sceno::DisplayListItem const&,
                                                    std::vector<sceno::Light> const&, double) override {
        return {};
    }
};

struct SeenCase {
    const char* label;
    // The capture's size and the render scale of the scene in it.
    std::pair<int, int> size;
    double scale;
    std::function<void(sceno::Scene&, rendo::Renderer&)> build;
    // What the optimised picture must show, to be sure the case draws what it is about.
    std::function<void(capture::Image const&)> check;
};

void PrintTo(SeenCase const& seen, std::ostream* out) {
    *out << seen.label;
}

bool isSky(capture::Pixel p) {
    return p.r == 0 && p.g == 0 && p.b == 0;
}

const SeenCase cases[] = {
    {"DoubleSidedModelSeenFromBehind",
     {64, 64},
     1.0,
     [](sceno::Scene& scene, rendo::Renderer& renderer) {
         scene.addObject("square", lit(loadWritten(renderer, square(), true), glm::vec3(0.8f, 0.3f, 0.2f)));
         scene.getGraph().addNode(
             "square", sceno::DisplayListItem("square", glm::vec3(0, 0, -3), unrotated, glm::vec3(1)));
         scene.addLight({glm::vec3(0, 0, -6), glm::vec3(0.8f), glm::vec3(0.5f)});
         // From behind the panel, which faces +z: only its back is in view.
         scene.lookAt(glm::vec3(0, 0, -6), glm::vec3(0, 0, -3), glm::vec3(0, 1, 0));
     },
     [](capture::Image const& image) { EXPECT_FALSE(isSky(image.at(32, 32))) << "the back is drawn"; }},
    {"ClosedModelCulled",
     {64, 64},
     1.0,
     [](sceno::Scene& scene, rendo::Renderer& renderer) {
         MeshBuilder builder;
         builder.addBox(glm::vec3(-1), glm::vec3(1));
         sceno::DisplayObject box =
             lit(loadWritten(renderer, builder.take(), false), glm::vec3(0.2f, 0.6f, 0.9f));
         EXPECT_TRUE(box.closed);
         scene.addObject("box", std::move(box));
         scene.getGraph().addNode(
             "box",
             sceno::DisplayListItem("box", glm::vec3(0, 0, -5),
                                    glm::angleAxis(0.6f, glm::normalize(glm::vec3(1, 1, 0))), glm::vec3(1)));
         scene.addLight({glm::vec3(2, 3, 0), glm::vec3(0.9f), glm::vec3(0.6f)});
         scene.setSkyboxColor(glm::vec3(0.1f, 0.1f, 0.3f));
     },
     [](capture::Image const& image) { EXPECT_FALSE(isSky(image.at(32, 32))) << "the box is drawn"; }},
    {"ModelBehindAnother",
     {64, 64},
     1.0,
     [](sceno::Scene& scene, rendo::Renderer& renderer) {
         scene.addObject("near", lit(loadWritten(renderer, square(), true), glm::vec3(0.9f, 0.1f, 0.1f)));
         scene.addObject("far", lit(loadWritten(renderer, square(), true), glm::vec3(0.1f, 0.9f, 0.1f)));
         scene.getGraph().addNode(
             "near", sceno::DisplayListItem("near", glm::vec3(0, 0, -3), unrotated, glm::vec3(0.5f)));
         scene.getGraph().addNode(
             "far", sceno::DisplayListItem("far", glm::vec3(0, 0, -6), unrotated, glm::vec3(2.0f)));
         for (int i = 0; i < 3; ++i) {
             scene.addLight(
                 {glm::vec3(static_cast<float>(i) - 1.0f, 1, 1), glm::vec3(0.4f), glm::vec3(0.3f)});
         }
     },
     [](capture::Image const& image) {
         EXPECT_GT(image.at(32, 32).r, image.at(32, 32).g) << "the near square in front";
         EXPECT_GT(image.at(32, 8).g, image.at(32, 8).r) << "the far one around it";
     }},
    {"TextAtThePicturesEdge",
     {64, 36},
     1.0,
     [](sceno::Scene& scene, rendo::Renderer& renderer) {
         letterbox(scene, renderer);
         scene.setBackground(
             renderer, background_frag,
             {{"inner_color", glm::vec3(0.8f, 0.7f, 0.5f)}, {"outer_color", glm::vec3(0.1f)}});
         sceno::DisplayObject text{};
         text.vertexArray = [&] {
             const float positions[] = {-1, -1, -1, 3, -1, -1, -1, 3, -1};
             const float uvs[] = {0, 0, 1, 0, 0, 1};
             const unsigned indices[] = {0, 1, 2};
             return renderer.createIndexedBuffer(positions, 9, indices, 3, uvs, 6, nullptr, 0, nullptr, 0,
                                                 nullptr, 0);
         }();
         text.material = std::make_unique<EdgeText>(renderer);
         scene.addObject("text", std::move(text));
         scene.getGraph().addNode("text",
                                  sceno::DisplayListItem("text", glm::vec3(0), unrotated, glm::vec3(1)));
     },
     [](capture::Image const& image) {
         // 64 x 36 keeps rows 4 to 31: the text's rows there are ink, its rows in the bars black.
         for (int y : {4, 5, 30, 31}) {
             EXPECT_GT(image.at(32, y).r, 200) << "text on row " << y;
         }
         for (int y : {2, 3, 32, 33}) {
             EXPECT_EQ(image.at(32, y).r, 0) << "bar on row " << y;
         }
     }},
    {"TextOverlayOverItsBandAtThePicturesTopEdge",
     {64, 36},
     1.0,
     [](sceno::Scene& scene, rendo::Renderer& renderer) {
         letterbox(scene, renderer);
         scene.setBackground(
             renderer, background_frag,
             {{"inner_color", glm::vec3(0.3f, 0.5f, 0.7f)}, {"outer_color", glm::vec3(0.1f)}});
         // White ink on texture rows 24 to 39 of 256 (t from 0.094 to 0.156), which the straight coordinate
         // below puts from clip height 0.69 to 0.81: across the picture's top edge at 0.75.
         std::vector<std::uint8_t> texels(64 * 256 * 4, 0);
         std::fill(texels.begin() + 24 * 64 * 4, texels.begin() + 40 * 64 * 4, 255);
         rendo::Texture picture = renderer.createTexture2d(rendo::TextureFormat::RGB8, 64, 256);
         renderer.uploadTexture2dRGBA(picture, 64, 256, texels.data());
         TextOverlay overlay;
         overlay.coordinate = "return vec2(position.x * 0.5 + 0.5, (1.0 - position.y) * 0.5);";
         // The edge colour shows 24 texel rows below the ink, from clip height 0.5 to 0.62.
         overlay.edgeOffset = glm::vec2(0.0f, -24.0f / 256.0f);
         overlay.edgeColor = glm::vec3(0.6f, 0.1f, 0.1f);
         overlay.textureRow = [](float y, float) { return (1.0f - y) * 0.5f; };
         const rendo::TargetArea band =
             overlayArea(overlay, std::pair{24.0f / 256.0f, 40.0f / 256.0f}, 256, 36);
         EXPECT_LT(band.top - band.bottom, 0.3f) << "a band, not the screen";
         scene.addObject("text", createEffectObject(renderer, -1.0f, picture, rendo::Texture(),
                                                    std::make_unique<EffectMaterial>(
                                                        renderer, textOverlayFragment(overlay).c_str()),
                                                    band));
         scene.getGraph().addNode("text",
                                  sceno::DisplayListItem("text", glm::vec3(0), unrotated, glm::vec3(1)));
     },
     [](capture::Image const& image) {
         // Top row first: row 4 is the picture's top row, where the ink is; rows above it are the bar.
         EXPECT_GT(image.at(32, 4).g, 200) << "the text on the picture's top row";
         EXPECT_EQ(image.at(32, 3).g, 0) << "the bar above";
         EXPECT_GT(image.at(32, 7).r, image.at(32, 7).g + 40) << "the edge colour under it";
         EXPECT_LT(image.at(32, 18).g, 200) << "the backdrop further down";
     }},
    {"LetterboxStretchedOverALargerWindow",
     {128, 72},
     0.5,
     [](sceno::Scene& scene, rendo::Renderer& renderer) {
         letterbox(scene, renderer);
         scene.setSkyboxColor(glm::vec3(0.6f, 0.5f, 0.4f));
     },
     [](capture::Image const& image) {
         EXPECT_GT(image.at(64, 36).r, 100) << "the sky in the middle";
         EXPECT_EQ(image.at(64, 0).r, 0) << "the top bar";
     }},
};

class SeenPixels : public testing::TestWithParam<SeenCase> {};

TEST_P(SeenPixels, FrameIsTheFrameDrawnInFull) {
    auto& renderer = GLContext::get().renderer();
    const SeenCase& seen = GetParam();
    capture::FrameCapture frameCapture(renderer, seen.size, seen.scale);
    sceno::Scene scene;
    scene.init(renderer, sceno::scaledResolution(seen.size, seen.scale));
    seen.build(scene, renderer);

    const std::vector<rendo::DrawCommand> complete = scene.drawFrame(0.5);
    const capture::Image completePicture = draw(renderer, frameCapture, complete, seen.size);
    scene.setFrameStyle(renderer, sceno::FrameStyle::SeenPixels);
    const std::vector<rendo::DrawCommand> commands = scene.drawFrame(0.5);
    EXPECT_LT(commands.size(), complete.size()) << "one clear, not one a pass";
    const capture::Image saved = draw(renderer, frameCapture, commands, seen.size);
    seen.check(saved);
    EXPECT_EQ(saved.rgba, completePicture.rgba);
    const capture::Image full =
        draw(renderer, frameCapture, withoutTheSavings(renderer, commands), seen.size);
    EXPECT_EQ(saved.rgba, full.rgba);
    scene.deleteGpuObjects(renderer);
}

INSTANTIATE_TEST_SUITE_P(Cases, SeenPixels, testing::ValuesIn(cases),
                         [](auto const& info) { return std::string(info.param.label); });

}  // namespace
