/*
 * Checks the list of draw commands a scene builds for a frame, using a renderer that records
 * instead of drawing. The fixture initialises a scene with its default post chain, and the tests
 * add objects, graph nodes and lights, then read the commands by position. A frame goes from
 * clearing targets through sky and items into the first pass's target, and then along the chain to
 * the window. The two frame styles differ in the clears, the place of the sky, the depth tests and
 * the areas covered. The last tests check which GPU objects are deleted when a chain is dropped.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "error.h"
#include "recording_renderer.h"
#include "sceno.h"

namespace {

using testsupport::RecordingRenderer;

const glm::quat zeroQuaternion(0.0f, 0.0f, 0.0f, 0.0f);

// The name is the key of the object to draw and is separate from the node's name, which is given
// to addNode. An empty name makes a node that only passes its transform on.
sceno::DisplayListItem itemShowing(const std::string& name, glm::vec3 position = glm::vec3(0)) {
    return sceno::DisplayListItem(name, position, zeroQuaternion, glm::vec3(1));
}

// Records what the scene hands it and returns a fixed list.
class ProbeMaterial : public sceno::Material {
  public:
    struct Call {
        glm::mat4 worldToView;
        glm::mat4 itemWorld;
        std::size_t lightCount;
        double time;
    };
    // Not owned. The vector must outlive each draw that uses this material, since every call to
    // getUniformCommands writes to it.
    std::vector<Call>* calls;

    ProbeMaterial(rendo::Renderer& renderer, std::vector<Call>* calls)
        : Material(renderer, sceno::post_vert_src, "uniform float probe;", nullptr), calls(calls) {}

    rendo::UniformList getUniformCommands(glm::mat4 const& worldToView, sceno::DisplayObject const&,
                                          sceno::DisplayListItem const& item,
                                          std::vector<sceno::Light> const& lights, double time) override {
        calls->push_back({worldToView, item.worldTransform, lights.size(), time});
        // The handle numbers 900 and 901 do not come from the shader. They only let a test
        // recognise this material's values in the finished command.
        return {{rendo::Uniform(900), 1.25f}};
    }
    rendo::UniformArrayList getUniformArrayCommands(sceno::DisplayObject const&,
                                                    sceno::DisplayListItem const&,
                                                    std::vector<sceno::Light> const&, double) override {
        return {{rendo::Uniform(901), std::vector<float>{1.0f, 2.0f}}};
    }
};

// Each test starts with an initialised scene, so the two default passes are already in the chain
// unless the test resets them.
struct SceneTest : testing::Test {
    RecordingRenderer renderer;
    sceno::Scene scene;

    SceneTest() { scene.init(renderer, {1920, 1080}); }

    // An object with geometry of its own, so commands can be told apart by their vertex array.
    rendo::VertexArray addObject(const std::string& name) {
        sceno::DisplayObject object{};
        object.modelTransform = glm::mat4(1.0f);
        const float positions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        const unsigned indices[] = {0, 1, 2};
        // One triangle of three vertices with three indices. The other arrays are left out as null
        // with a count of zero.
        object.vertexArray = renderer.createIndexedBuffer(positions, 9, indices, 3, nullptr, 0, nullptr, 0,
                                                          nullptr, 0, nullptr, 0);
        // Copied before the object is moved into the scene, because the moved object should not be
        // read afterwards.
        const rendo::VertexArray handle = object.vertexArray;
        EXPECT_TRUE(scene.addObject(name, std::move(object)));
        return handle;
    }

    // Objects "a" and "b", shown by three nodes: "first" (a) on the root, and under the unnamed "group",
    // "second" (b) and "third" (a). Gives the two objects' vertex arrays.
    std::pair<rendo::VertexArray, rendo::VertexArray> addThreeItems() {
        // The four nodes give three draws, since "group" names no object. Object "a" is shown
        // twice, so tests expect its vertex array in two commands.
        const auto a = addObject("a");
        const auto b = addObject("b");
        scene.getGraph().addNode("first", itemShowing("a"));
        scene.getGraph().addNode("group", itemShowing(""));
        scene.getGraph().getNode("group")->addNode("second", itemShowing("b"));
        scene.getGraph().getNode("group")->addNode("third", itemShowing("a"));
        return {a, b};
    }

    // Meant for one call per test, as it expects exactly one recorded frame. The returned
    // reference points into the recorder. Tests that need several frames use drawFrame, which
    // returns the commands without handing them to the renderer.
    const std::vector<rendo::DrawCommand>& drawOnce(double time = 0.0) {
        scene.draw(renderer, time);
        EXPECT_EQ(renderer.frames.size(), 1u) << "one render call a frame";
        return renderer.frames.back();
    }

    const std::string& fragmentOf(const rendo::DrawCommand& command) {
        return renderer.fragmentSource(command.program);
    }

    // A uniform that the shader does not declare keeps its entry and shows up as an empty string,
    // so positions in the result match positions in the command.
    std::vector<std::string> uniformNames(const rendo::DrawCommand& command) {
        std::vector<std::string> names;
        for (const auto& [uniform, value] : command.uniforms) {
            names.push_back(renderer.uniformName(uniform));
        }
        return names;
    }
};

// Where the first item's command stands in a frame of the default chain drawn in full: after the clears of
// the two pass targets and the sky.
constexpr std::size_t firstItem = 3;

// A clear carries no geometry and no uniforms. Passing a default FrameBuffer means the window, as
// its handle is the invalid one.
void expectClearOf(const rendo::DrawCommand& command, const rendo::FrameBuffer& target) {
    EXPECT_TRUE(command.clear);
    EXPECT_EQ(command.frameBuffer.get(), target.get());
    EXPECT_FALSE(command.vertexArray.isValid());
    EXPECT_TRUE(command.uniforms.empty());
}

TEST_F(SceneTest, InitMakesTwoFloatTargetsOfTheResolutionWithTheCopyAndGammaPasses) {
    // Each target with a depth buffer; drawing only what is seen, only the first, which the scene draws into
    // with depth, keeps one, and drawing in full again gives the second a new one.
    const auto& passes = scene.getPostPasses();
    ASSERT_EQ(passes.size(), 2u);
    const char* sources[] = {sceno::post_pass0_frag_src, sceno::post_pass1_frag_src};
    for (const sceno::FrameStyle style :
         {sceno::FrameStyle::Complete, sceno::FrameStyle::SeenPixels, sceno::FrameStyle::Complete}) {
        // The reference to the passes is taken once, before the loop, so it also shows what each
        // change of style does to the existing chain. The return to the complete style proves that
        // the dropped depth buffer is made again.
        scene.setFrameStyle(renderer, style);
        for (std::size_t i = 0; i < 2; ++i) {
            SCOPED_TRACE("pass " + std::to_string(i));
            const auto& texture = renderer.textures.at(passes[i].texture.get());
            EXPECT_EQ(texture.format, rendo::TextureFormat::RGB16F);
            EXPECT_EQ(texture.width, 1920);
            EXPECT_EQ(texture.height, 1080);
            if (i == 0 || style == sceno::FrameStyle::Complete) {
                EXPECT_EQ(renderer.renderBuffers.at(passes[i].renderBuffer.get()),
                          std::make_pair(1920, 1080));
            } else {
                EXPECT_FALSE(passes[i].renderBuffer.isValid());
            }
            const auto& frameBuffer = renderer.frameBuffers.at(passes[i].frameBuffer.get());
            EXPECT_EQ(frameBuffer.colorTexture, passes[i].texture.get());
            // For a pass without depth this compares with the number of an invalid handle, so a
            // depth buffer left attached by mistake would fail.
            EXPECT_EQ(frameBuffer.depthBuffer, passes[i].renderBuffer.get());
            EXPECT_EQ(renderer.vertexSource(passes[i].program), sceno::post_vert_src);
            EXPECT_EQ(renderer.fragmentSource(passes[i].program), sources[i]);
        }
    }
}

TEST_F(SceneTest, FrameWithDefaultChainSkyboxAndThreeItemsIsNineCommands) {
    const auto [a, b] = addThreeItems();

    const auto& passes = scene.getPostPasses();
    const auto& commands = drawOnce();
    // Two target clears, the sky, three items, the window clear and two passes make nine.
    ASSERT_EQ(commands.size(), 9u);
    expectClearOf(commands[0], passes[0].frameBuffer);
    expectClearOf(commands[1], passes[1].frameBuffer);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(commands[i].area.isWhole());
        EXPECT_FALSE(commands[i].clearColor) << "the frame loop's clear colour";
    }

    EXPECT_EQ(fragmentOf(commands[2]), sceno::skybox_frag_src);
    // The sky is drawn before the items and writes no depth, so the items cover it wherever they
    // are.
    EXPECT_FALSE(commands[2].depthWrite);
    EXPECT_EQ(commands[2].depthTest, rendo::DepthTest::Less);
    EXPECT_EQ(commands[2].frameBuffer.get(), passes[0].frameBuffer.get());
    EXPECT_EQ(commands[2].vertexArray.getIndexes(), 36u);

    // The draws are counted rather than matched by position, because the order among siblings is
    // not fixed.
    int drawnA = 0, drawnB = 0;
    for (std::size_t i = firstItem; i < firstItem + 3; ++i) {
        EXPECT_FALSE(commands[i].clear);
        EXPECT_TRUE(commands[i].depthWrite);
        EXPECT_EQ(commands[i].depthTest, rendo::DepthTest::Less);
        EXPECT_FALSE(commands[i].cullBackFaces);
        EXPECT_TRUE(commands[i].area.isWhole());
        EXPECT_EQ(commands[i].frameBuffer.get(), passes[0].frameBuffer.get());
        EXPECT_EQ(fragmentOf(commands[i]), sceno::Scene::material_frag);
        EXPECT_EQ(commands[i].uniforms.size(), 15u);
        EXPECT_EQ(commands[i].uniformArrays.size(), 3u);
        // The comparison adds 1 when the vertex arrays match and 0 otherwise.
        drawnA += commands[i].vertexArray.get() == a.get();
        drawnB += commands[i].vertexArray.get() == b.get();
    }
    EXPECT_EQ(drawnA, 2);
    EXPECT_EQ(drawnB, 1);
    // "second" and "third" share a parent, so they come one right after the other whatever the map order.
    EXPECT_TRUE(commands[3].vertexArray.get() == a.get() || commands[5].vertexArray.get() == a.get());

    expectClearOf(commands[6], rendo::FrameBuffer());
    EXPECT_FALSE(commands[6].clearColor);
    // The window's depth has to be cleared because the last pass is tested against it with Less.
    // Old depth values could reject parts of the full-screen triangle.
    EXPECT_TRUE(commands[6].clearDepth);

    EXPECT_EQ(fragmentOf(commands[7]), sceno::post_pass0_frag_src);
    // Unit 0 carries the output of the step before and unit 1 the picture as the scene drew it.
    // For the first pass both are the same texture, while the second pass reads the first pass's
    // result on unit 0.
    EXPECT_EQ(commands[7].textures[0].get(), passes[0].texture.get());
    EXPECT_EQ(commands[7].textures[1].get(), passes[0].texture.get());
    EXPECT_EQ(commands[7].frameBuffer.get(), passes[1].frameBuffer.get());
    EXPECT_EQ(fragmentOf(commands[8]), sceno::post_pass1_frag_src);
    EXPECT_EQ(commands[8].textures[0].get(), passes[1].texture.get());
    EXPECT_EQ(commands[8].textures[1].get(), passes[0].texture.get());
    EXPECT_FALSE(commands[8].frameBuffer.isValid()) << "the last pass writes the window";
    for (std::size_t i = 7; i < 9; ++i) {
        EXPECT_FALSE(commands[i].clear);
        EXPECT_FALSE(commands[i].depthWrite);
        EXPECT_EQ(commands[i].depthTest, rendo::DepthTest::Less) << "depth tested against a cleared depth";
        EXPECT_TRUE(commands[i].area.isWhole());
        // The third entry is fbo_original. It is still in the list, but its handle is invalid
        // because neither shader declares it.
        EXPECT_EQ(uniformNames(commands[i]), (std::vector<std::string>{"resolution", "fbo", ""}))
            << "fbo_original is not declared";
        EXPECT_EQ(commands[i].vertexArray.getIndexes(), 3u) << "the full-screen triangle";
        EXPECT_TRUE(commands[i].uniformArrays.empty());
        // Units 2 to 7 belong to extra inputs, and the default passes have none.
        for (std::size_t unit = 2; unit < 8; ++unit) {
            EXPECT_FALSE(commands[i].textures[unit].isValid());
        }
    }
}

TEST_F(SceneTest, FrameDrawingOnlyWhatIsSeenIsSevenCommandsWithTheSkyAfterTheItems) {
    scene.setFrameStyle(renderer, sceno::FrameStyle::SeenPixels);
    const auto [a, b] = addThreeItems();

    const auto& passes = scene.getPostPasses();
    const auto& commands = drawOnce();
    // The second pass's target is covered by the first pass before anything reads it: only the first is
    // cleared. The sky comes after the items, at the far plane. The last pass covers the whole window, which
    // is left uncleared.
    ASSERT_EQ(commands.size(), 7u);
    expectClearOf(commands[0], passes[0].frameBuffer);

    int drawnA = 0, drawnB = 0;
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_FALSE(commands[i].clear);
        EXPECT_TRUE(commands[i].depthWrite);
        EXPECT_EQ(commands[i].depthTest, rendo::DepthTest::Less);
        EXPECT_EQ(commands[i].frameBuffer.get(), passes[0].frameBuffer.get());
        EXPECT_EQ(fragmentOf(commands[i]), sceno::Scene::material_frag);
        // The extra value comes after the material's own list, so the indices that other tests use
        // for modelToView and projection stay the same.
        EXPECT_EQ(commands[i].uniforms.size(), 16u) << "the lit material's 15 and light_count";
        EXPECT_EQ(uniformNames(commands[i]).back(), "light_count");
        EXPECT_EQ(commands[i].uniformArrays.size(), 3u);
        drawnA += commands[i].vertexArray.get() == a.get();
        drawnB += commands[i].vertexArray.get() == b.get();
    }
    EXPECT_EQ(drawnA, 2);
    EXPECT_EQ(drawnB, 1);
    // "second" and "third" share a parent, so they come one right after the other whatever the map order.
    EXPECT_TRUE(commands[1].vertexArray.get() == a.get() || commands[3].vertexArray.get() == a.get());

    EXPECT_EQ(fragmentOf(commands[4]), sceno::skybox_frag_src);
    EXPECT_FALSE(commands[4].depthWrite);
    // The sky lies at the far plane, where the cleared depth is too. A strict Less would reject it
    // there, so it needs a test that accepts that depth while the items in front still hide it.
    EXPECT_EQ(commands[4].depthTest, rendo::DepthTest::Far);
    EXPECT_EQ(commands[4].frameBuffer.get(), passes[0].frameBuffer.get());
    EXPECT_EQ(commands[4].vertexArray.getIndexes(), 36u);

    EXPECT_EQ(fragmentOf(commands[5]), sceno::post_pass0_frag_src);
    EXPECT_EQ(commands[5].textures[0].get(), passes[0].texture.get());
    EXPECT_EQ(commands[5].textures[1].get(), passes[0].texture.get());
    EXPECT_EQ(commands[5].frameBuffer.get(), passes[1].frameBuffer.get());
    EXPECT_EQ(fragmentOf(commands[6]), sceno::post_pass1_frag_src);
    EXPECT_EQ(commands[6].textures[0].get(), passes[1].texture.get());
    EXPECT_EQ(commands[6].textures[1].get(), passes[0].texture.get());
    EXPECT_FALSE(commands[6].frameBuffer.isValid()) << "the last pass writes the window";
    for (std::size_t i = 5; i < 7; ++i) {
        EXPECT_FALSE(commands[i].clear);
        EXPECT_FALSE(commands[i].depthWrite);
        // This style clears neither the second target nor the window's depth, so a pass cannot
        // rely on a depth value being there. Each fragment has to pass for the target to be
        // covered.
        EXPECT_EQ(commands[i].depthTest, rendo::DepthTest::Always)
            << "depth tested, every fragment passing: the second target has no depth, the window's is not "
               "read";
        EXPECT_TRUE(commands[i].area.isWhole()) << "no letterbox rows set";
        EXPECT_EQ(commands[i].vertexArray.getIndexes(), 3u) << "the full-screen triangle";
        EXPECT_TRUE(commands[i].uniformArrays.empty());
        for (std::size_t unit = 2; unit < 8; ++unit) {
            EXPECT_FALSE(commands[i].textures[unit].isValid());
        }
    }
}

TEST_F(SceneTest, PictureRowsLimitOnlyTheFrameOfTheSeenPixelsWhoseWindowClearMakesTheBarsBlack) {
    addObject("a");
    scene.getGraph().addNode("n", itemShowing("a"));
    // The picture takes 810 of the 1080 rows, from 135 to 945, which leaves a bar of 135 rows
    // above and below.
    scene.setPictureRows({135, 945});
    for (const rendo::DrawCommand& command : scene.drawFrame(0.0)) {
        EXPECT_TRUE(command.area.isWhole()) << "drawn in full, every command over its whole target";
        EXPECT_FALSE(command.clearColor);
    }

    scene.setFrameStyle(renderer, sceno::FrameStyle::SeenPixels);
    const std::vector<rendo::DrawCommand> commands = scene.drawFrame(0.0);
    // Three rows are added on either side: 135 - 3 = 132 and 945 + 3 = 948. Areas are fractions of
    // the target, hence the division by the height.
    const rendo::TargetArea drawn{0.0f, 132.0f / 1080.0f, 1.0f, 948.0f / 1080.0f};
    EXPECT_EQ(commands.front().area, drawn) << "the rows and three either side";
    const auto window = std::find_if(commands.begin(), commands.end(), [](const rendo::DrawCommand& command) {
        // An invalid frame buffer stands for the window, so this finds the window's clear among
        // the others.
        return command.clear && !command.frameBuffer.isValid();
    });
    // Fatal, because the iterator is dereferenced next.
    ASSERT_NE(window, commands.end());
    // The last pass covers only rows 134 to 946, so the black of this clear is what remains
    // visible in the bars. It must therefore cover the whole window, unlike the clear of the first
    // target.
    EXPECT_EQ(window->clearColor, glm::vec3(0.0f));
    EXPECT_FALSE(window->clearDepth);
    EXPECT_TRUE(window->area.isWhole());
    // One row is added on either side here, 135 - 1 = 134 and 945 + 1 = 946, which stays inside
    // the rows drawn into the scene's target.
    const rendo::TargetArea sampled{0.0f, 134.0f / 1080.0f, 1.0f, 946.0f / 1080.0f};
    EXPECT_EQ(commands.back().area, sampled) << "the last pass: the window's rows that sample the picture";
}

TEST_F(SceneTest, OnlyAFrameOfTheSeenPixelsSendsTheLitShaderTheScenesOwnLightCount) {
    addObject("a");
    scene.getGraph().addNode("n", itemShowing("a"));
    // Ten lights exceed the eight slots of the shader, so the count that is sent has to be capped.
    for (int i = 0; i < 10; ++i) {
        scene.addLight({glm::vec3(static_cast<float>(i)), glm::vec3(1), glm::vec3(1)});
    }
    // Keeps "not sent" apart from a count of zero. The return type is written out because the two
    // return statements have different types.
    const auto lightCountOf = [&](const rendo::DrawCommand& command) -> std::optional<int> {
        for (const auto& [uniform, value] : command.uniforms) {
            if (renderer.uniformName(uniform) == "light_count") {
                return std::get<int>(value);
            }
        }
        return std::nullopt;
    };
    const rendo::FrameBuffer target = scene.getPostPasses()[0].frameBuffer;
    const sceno::DisplayListItem& item = scene.getGraph().getNode("n")->value;
    // Calls the item's command builder directly, so no walk has composed the item's world
    // transform. Only the presence of the light count matters here.
    EXPECT_EQ(lightCountOf(scene.drawDisplayItem(glm::mat4(1.0f), item, target, 0.0)), std::nullopt)
        << "unsent, the shader shades every slot";
    scene.setFrameStyle(renderer, sceno::FrameStyle::SeenPixels);
    EXPECT_EQ(lightCountOf(scene.drawDisplayItem(glm::mat4(1.0f), item, target, 0.0)), 8) << "at most eight";
}

TEST_F(SceneTest, OnePassChainDrawsStraightToTheWindowWithItsTextureOnBothUnits) {
    addObject("a");
    scene.getGraph().addNode("n", itemShowing("a"));
    scene.resetPostPasses();
    scene.addPostPass(renderer, sceno::shader_letterbox, {});
    const auto& pass = scene.getPostPasses().at(0);

    const auto& commands = drawOnce();
    // The clear of the one target, the sky, the item, the window clear and the pass make five.
    ASSERT_EQ(commands.size(), 5u);
    expectClearOf(commands[0], pass.frameBuffer);
    EXPECT_EQ(commands[1].frameBuffer.get(), pass.frameBuffer.get());
    EXPECT_EQ(commands[2].frameBuffer.get(), pass.frameBuffer.get());
    expectClearOf(commands[3], rendo::FrameBuffer());
    EXPECT_EQ(fragmentOf(commands[4]), sceno::shader_letterbox);
    EXPECT_FALSE(commands[4].frameBuffer.isValid());
    // With one pass, the output of the step before and the scene's own picture are the same
    // texture, so both units carry it.
    EXPECT_EQ(commands[4].textures[0].get(), pass.texture.get());
    EXPECT_EQ(commands[4].textures[1].get(), pass.texture.get());
}

TEST_F(SceneTest, AnOutputSmallerThanTheSceneAddsOneDownsampleFromTheChainsLastPassToTheWindow) {
    addObject("a");
    scene.getGraph().addNode("n", itemShowing("a"));
    const std::vector<rendo::DrawCommand> plain = scene.drawFrame(0.0);
    // An output as large as the scene on either side (a render scale of 1 or below) changes nothing.
    for (const std::pair<int, int>& output :
         {std::pair{1920, 1080}, std::pair{3840, 2160}, std::pair{960, 1080}}) {
        // The third size is narrower but just as high, which shows that both sides must be smaller
        // before a downsample is added.
        scene.setOutputResolution(renderer, output);
        EXPECT_EQ(scene.getDownsampleResolution(), std::nullopt);
        EXPECT_EQ(scene.drawFrame(0.0).size(), plain.size());
    }

    scene.setOutputResolution(renderer, {960, 540});
    EXPECT_EQ(scene.getDownsampleResolution(), std::make_pair(960, 540));
    const std::vector<rendo::DrawCommand>& commands = drawOnce();
    // The plain frame has seven commands: two clears, the sky, one item, the window clear and two
    // passes. The larger one has eight, so the extra target gets no clear of its own.
    ASSERT_EQ(commands.size(), plain.size() + 1);
    const rendo::DrawCommand& chainLast = commands[commands.size() - 2];
    const rendo::DrawCommand& downsample = commands.back();
    EXPECT_EQ(fragmentOf(chainLast), sceno::post_pass1_frag_src);
    ASSERT_TRUE(chainLast.frameBuffer.isValid()) << "the chain's last pass no longer writes the window";
    // The extra target is not one of the chain's passes, so it is found through the frame buffer
    // that the last pass writes.
    const auto& target = renderer.frameBuffers.at(chainLast.frameBuffer.get());
    const auto& texture = renderer.textures.at(target.colorTexture);
    EXPECT_EQ(texture.format, rendo::TextureFormat::RGB16F);
    EXPECT_EQ(std::make_pair(texture.width, texture.height), std::make_pair(1920, 1080));
    EXPECT_EQ(target.depthBuffer, -1) << "a pass writes no depth";
    EXPECT_EQ(fragmentOf(downsample), sceno::shader_downsample);
    EXPECT_FALSE(downsample.frameBuffer.isValid());
    EXPECT_EQ(downsample.textures[0].get(), target.colorTexture);
    EXPECT_EQ(uniformNames(downsample), (std::vector<std::string>{"resolution", "output_resolution", "fbo"}));
    // The first value is the size of the texture being read and the second the size of the window
    // being written. Swapping them would make the shader scale the wrong way.
    EXPECT_EQ(std::get<glm::vec2>(downsample.uniforms[0].second), glm::vec2(1920, 1080));
    EXPECT_EQ(std::get<glm::vec2>(downsample.uniforms[1].second), glm::vec2(960, 540));

    // Drawing only what is seen of a letterboxed picture: the chain's last pass covers what the downsample
    // reads, the downsample the window's rows that read the picture.
    scene.setPictureRows({135, 945});
    scene.setFrameStyle(renderer, sceno::FrameStyle::SeenPixels);
    const std::vector<rendo::DrawCommand> seen = scene.drawFrame(0.0);
    EXPECT_EQ(seen[seen.size() - 2].area,
              (rendo::TargetArea{0.0f, 132.0f / 1080.0f, 1.0f, 948.0f / 1080.0f}));
    // The fractions hold for any height. In a window of 540 rows they mean rows 67 to 473,
    // although they are worked out from the scene's 1080. The pass before covers a wider band, so
    // the rows the downsample reads near the edge have been drawn.
    EXPECT_EQ(seen.back().area, (rendo::TargetArea{0.0f, 134.0f / 1080.0f, 1.0f, 946.0f / 1080.0f}));
    EXPECT_EQ(seen.back().depthTest, rendo::DepthTest::Always);

    // Replaced by an output of the scene's size: the chain writes the window again.
    scene.setOutputResolution(renderer, {1920, 1080});
    EXPECT_EQ(scene.getDownsampleResolution(), std::nullopt);
    EXPECT_FALSE(scene.drawFrame(0.0).back().frameBuffer.isValid());
}

TEST_F(SceneTest, BackgroundReplacesTheSkyboxAndGetsResolutionAndTime) {
    // Set first to show that a background takes over even when a sky colour has been chosen.
    scene.setSkyboxColor(glm::vec3(1, 0, 0));
    const char* source = "uniform vec2 resolution; uniform float time; // background";
    scene.setBackground(renderer, source);
    const auto& commands = drawOnce(1.5);
    // With an empty graph there are two clears, the background, the window clear and two passes.
    ASSERT_EQ(commands.size(), 6u);
    for (const auto& command : commands) {
        // Clears have no program, so looking up their source would make no sense.
        if (command.program.isValid()) {
            EXPECT_NE(fragmentOf(command), sceno::skybox_frag_src);
        }
    }
    const auto& background = commands[2];
    EXPECT_EQ(fragmentOf(background), source);
    EXPECT_EQ(renderer.vertexSource(background.program), sceno::post_vert_src);
    EXPECT_FALSE(background.depthWrite);
    EXPECT_EQ(background.depthTest, rendo::DepthTest::Less);
    EXPECT_EQ(background.frameBuffer.get(), scene.getPostPasses()[0].frameBuffer.get());
    EXPECT_EQ(background.vertexArray.getIndexes(), 3u);
    ASSERT_EQ(uniformNames(background), (std::vector<std::string>{"resolution", "time"}));
    EXPECT_EQ(std::get<glm::vec2>(background.uniforms[0].second), glm::vec2(1920, 1080));
    // The time is given as a double and sent as a float. The value 1.5 is exact in both, so plain
    // equality works.
    EXPECT_EQ(std::get<float>(background.uniforms[1].second), 1.5f);
    for (const auto& texture : background.textures) {
        EXPECT_FALSE(texture.isValid());
    }
}

TEST_F(SceneTest, BackgroundValuesFollowResolutionAndTimeInTheirOrder) {
    const char* source = "uniform vec2 resolution; uniform float time; uniform vec3 inner, outer;";
    scene.setBackground(
        renderer, source,
        {{"outer", glm::vec3(0.1f, 0.2f, 0.3f)}, {"absent", 2.0f}, {"inner", glm::vec3(0.9f)}});
    const auto background = scene.drawBackground(1.5);
    // The extra values keep the caller's order and not the order of declaration in the shader,
    // which has inner before outer. The unknown name keeps its place, so the values after it do
    // not move.
    ASSERT_EQ(uniformNames(background),
              (std::vector<std::string>{"resolution", "time", "outer", "", "inner"}));
    EXPECT_EQ(std::get<glm::vec3>(background.uniforms[2].second), glm::vec3(0.1f, 0.2f, 0.3f));
    EXPECT_FALSE(background.uniforms[3].first.isValid()) << "a name the shader lacks is sent to no uniform";
    EXPECT_EQ(std::get<glm::vec3>(background.uniforms[4].second), glm::vec3(0.9f));
}

TEST_F(SceneTest, FailedBackgroundBuildKeepsThePreviousBackground) {
    scene.setBackground(renderer, "uniform float time; // first");
    // Set only after the first background is built, so just the second build fails. The old
    // program must stay in use until the new one exists.
    renderer.failCompileContaining = "broken";
    EXPECT_THROW(scene.setBackground(renderer, "broken"), rendo::Exception);
    EXPECT_EQ(fragmentOf(scene.drawBackground(0.0)), "uniform float time; // first");
}

TEST_F(SceneTest, SkyboxTurnsWithTheCameraButIgnoresItsPosition) {
    scene.setSkyboxColor(glm::vec3(0.2f, 0.4f, 0.6f));
    // The sky has its own projection, with a field of view of 120 degrees and a near plane of 1,
    // while the items use 45 degrees and 0.5.
    const glm::mat4 projection = sceno::matPerspective(2.0943952f, 1920.0f / 1080.0f, 1.0f, 20.0f);

    scene.lookAt(glm::vec3(0, 0, 5), glm::vec3(0, 0, 0), glm::vec3(0, 1, 0));
    auto sky = scene.drawSkybox();
    ASSERT_EQ(uniformNames(sky), (std::vector<std::string>{"projection", "textured", "background_color"}));
    // The view only shifts along z, so its rotation part is the identity and the product is
    // exactly the projection. That allows comparing without a tolerance.
    EXPECT_EQ(std::get<glm::mat4>(sky.uniforms[0].second), projection) << "a pure translation keeps P";
    EXPECT_FALSE(std::get<bool>(sky.uniforms[1].second));
    EXPECT_EQ(std::get<glm::vec3>(sky.uniforms[2].second), glm::vec3(0.2f, 0.4f, 0.6f));
    EXPECT_FALSE(sky.textures[0].isValid());

    scene.lookAt(glm::vec3(1, 2, 3), glm::vec3(-2, 0, 0), glm::vec3(0, 1, 0));
    const glm::mat4 view = scene.getGraph().value.transform;
    const glm::mat4 turned = std::get<glm::mat4>(scene.drawSkybox().uniforms[0].second);
    // Going through a 3x3 matrix drops the translation column and keeps the rotation.
    const glm::mat4 expected = projection * glm::mat4(glm::mat3(view));
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            EXPECT_NEAR(turned[c][r], expected[c][r], 1e-5f);
        }
    }
    // Same direction from elsewhere: the same sky.
    scene.lookAt(glm::vec3(4, 2, 3), glm::vec3(1, 0, 0), glm::vec3(0, 1, 0));
    // Both cameras look along (-3, -2, -3): (-2, 0, 0) - (1, 2, 3) and (1, 0, 0) - (4, 2, 3) are
    // the same vector. Only the position differs, so the matrix must not.
    const glm::mat4 moved = std::get<glm::mat4>(scene.drawSkybox().uniforms[0].second);
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            EXPECT_NEAR(moved[c][r], turned[c][r], 1e-5f);
        }
    }
}

TEST_F(SceneTest, SkyboxShowsACubeMapOnUnitZeroWhenGivenOne) {
    const rendo::Texture cubemap = renderer.createCubemap();
    scene.setSkyboxTexture(cubemap);
    const auto sky = scene.drawSkybox();
    EXPECT_EQ(sky.textures[0].get(), cubemap.get());
    EXPECT_TRUE(std::get<bool>(sky.uniforms.at(1).second)) << "textured";
    // An empty handle brings the plain colour back, so no separate switch is needed.
    scene.setSkyboxTexture(rendo::Texture());
    EXPECT_FALSE(std::get<bool>(scene.drawSkybox().uniforms.at(1).second)) << "back to the colour";
}

TEST_F(SceneTest, MissingObjectNameThrowsBeforeAnythingIsRendered) {
    addObject("a");
    scene.getGraph().addNode("fine", itemShowing("a"));
    scene.getGraph().addNode("ghost", itemShowing("never added"));
    EXPECT_THROW(scene.draw(renderer, 0.0), std::out_of_range);
    // The graph also holds an item that could be drawn. Nothing of it is recorded because the
    // whole list is built before the renderer gets any of it.
    EXPECT_TRUE(renderer.frames.empty());
}

TEST_F(SceneTest, HiddenOrUnnamedNodesAreNotDrawnButPassTheirTransformOn) {
    const auto a = addObject("a");
    scene.lookAt(glm::vec3(0, 0, 5), glm::vec3(0), glm::vec3(0, 1, 0));
    scene.getGraph().addNode("hidden", itemShowing("a", glm::vec3(1, 0, 0)));
    scene.getGraph().getNode("hidden")->value.setVisible(false);
    scene.getGraph().getNode("hidden")->addNode("child", itemShowing("a", glm::vec3(0, 2, 0)));
    scene.getGraph().addNode("empty leaf", itemShowing(""));
    // A hidden item naming nothing that exists is never looked up.
    scene.getGraph().addNode("hidden ghost", itemShowing("never added"));
    scene.getGraph().getNode("hidden ghost")->value.setVisible(false);

    const auto& commands = drawOnce();
    // Two clears, the sky, the child, the window clear and two passes make seven.
    ASSERT_EQ(commands.size(), 7u) << "only the child is drawn";
    EXPECT_EQ(commands[firstItem].vertexArray.get(), a.get());
    const auto& child = scene.getGraph().getNode("hidden")->getNode("child")->value;
    // The x of 1 comes from the hidden parent, the y of 2 from the child and the z of -5 from the
    // camera. Skipping the hidden node's transform would lose the 1.
    const glm::mat4 expected = glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, -5));
    EXPECT_EQ(child.worldTransform, expected);
    // The object's own model transform is the identity, so modelToView equals the item's world
    // transform.
    EXPECT_EQ(std::get<glm::mat4>(commands[firstItem].uniforms[0].second), expected) << "modelToView";
}

TEST_F(SceneTest, ItemCommandCarriesTheObjectsTexturesGeometryAndOwnMaterial) {
    std::vector<ProbeMaterial::Call> calls;
    sceno::DisplayObject object{};
    object.colorTexture = renderer.createTexture2d(rendo::TextureFormat::RGB8, 2, 2);
    object.emissivityTexture = renderer.createTexture2d(rendo::TextureFormat::RGB8, 2, 2);
    object.vertexArray = renderer.genVertexArray(6);
    object.material = std::make_unique<ProbeMaterial>(renderer, &calls);
    // The handles are copied now because moving the object hands its material over to the scene.
    const auto program = object.material->program;
    const auto color = object.colorTexture;
    const auto emissivity = object.emissivityTexture;
    scene.addObject("probe", std::move(object));
    scene.addLight({glm::vec3(1), glm::vec3(1), glm::vec3(1)});
    scene.addLight({glm::vec3(2), glm::vec3(1), glm::vec3(1)});
    scene.lookAt(glm::vec3(0, 1, 5), glm::vec3(0), glm::vec3(0, 1, 0));
    scene.getGraph().addNode("n", itemShowing("probe", glm::vec3(3, 0, 0)));

    const auto& commands = drawOnce(2.5);
    const auto& command = commands.at(firstItem);
    EXPECT_EQ(command.program.get(), program.get());
    EXPECT_EQ(command.textures[0].get(), color.get());
    // Unit 1 is for the normal texture, which this object lacks. The emissivity texture stays on
    // unit 2 and does not move up.
    EXPECT_FALSE(command.textures[1].isValid());
    EXPECT_EQ(command.textures[2].get(), emissivity.get());
    EXPECT_EQ(command.vertexArray.getIndexes(), 6u);
    // The list holds only what the material returned, as the complete style adds no light count.
    ASSERT_EQ(command.uniforms.size(), 1u);
    EXPECT_EQ(command.uniforms[0].first.get(), 900);
    ASSERT_EQ(command.uniformArrays.size(), 1u);
    EXPECT_EQ(command.uniformArrays[0].first.get(), 901);

    // One visible item in one frame asks its material once.
    ASSERT_EQ(calls.size(), 1u);
    const glm::mat4 view = scene.getGraph().value.transform;
    EXPECT_EQ(calls[0].worldToView, view) << "materials get the view matrix, not the item's world transform";
    // The view is the root's transform, so it is already the leftmost factor of each item's world
    // transform.
    EXPECT_EQ(calls[0].itemWorld, view * glm::translate(glm::mat4(1.0f), glm::vec3(3, 0, 0)));
    EXPECT_EQ(calls[0].lightCount, 2u);
    EXPECT_EQ(calls[0].time, 2.5);
}

TEST_F(SceneTest, SecondObjectOfAUsedNameIsDropped) {
    const auto first = addObject("a");
    sceno::DisplayObject second{};
    // A count of 99 indices would make the second object easy to notice if it replaced the first.
    second.vertexArray = renderer.genVertexArray(99);
    EXPECT_FALSE(scene.addObject("a", std::move(second)));
    scene.getGraph().addNode("n", itemShowing("a"));
    EXPECT_EQ(drawOnce().at(firstItem).vertexArray.get(), first.get());
}

TEST_F(SceneTest, ExtraPassInputsGetUnitsFromTwoOnwardWhenTheSourceDeclaresThem) {
    scene.resetPostPasses();
    const rendo::Texture bloom = renderer.createTexture2d(rendo::TextureFormat::RGB8, 8, 8);
    const rendo::Texture noise = renderer.createTexture2d(rendo::TextureFormat::RGB8, 8, 8);
    const char* source = "uniform sampler2D fbo; uniform sampler2D bloom; uniform sampler2D noise;";
    sceno::PostProcessing::Inputs inputs{};
    // Slot i goes to texture unit i + 2, so slots 0, 3 and 4 become units 2, 5 and 6. Slots may be
    // left empty, and the later ones keep their units.
    inputs[0] = {"bloom", bloom};
    inputs[3] = {"noise", noise};
    inputs[4] = {"undeclared", bloom};
    scene.addPostPass(renderer, source, inputs);

    const auto commands = scene.drawPostprocess();
    ASSERT_EQ(commands.size(), 1u);
    const auto& command = commands[0];
    // Built-in names that the shader lacks keep an entry with an invalid handle, but the
    // undeclared extra input gets no entry at all, so the list has five.
    EXPECT_EQ(uniformNames(command), (std::vector<std::string>{"", "fbo", "", "bloom", "noise"}))
        << "resolution and fbo_original are not declared, so their entries carry invalid handles";
    EXPECT_EQ(std::get<int>(command.uniforms[1].second), 0);
    EXPECT_EQ(std::get<int>(command.uniforms[2].second), 1);
    EXPECT_EQ(std::get<int>(command.uniforms[3].second), 2);
    EXPECT_EQ(std::get<int>(command.uniforms[4].second), 5);
    EXPECT_EQ(command.textures[2].get(), bloom.get());
    EXPECT_EQ(command.textures[5].get(), noise.get());
    EXPECT_EQ(command.textures[6].get(), bloom.get())
        << "a slot's texture is bound even when its name is unknown";
    EXPECT_FALSE(command.textures[3].isValid());
}

TEST_F(SceneTest, FailedPassBuildLeavesTheChainUnchanged) {
    renderer.failCompileContaining = "broken";
    EXPECT_THROW(scene.addPostPass(renderer, "broken", {}), rendo::Exception);
    // The two default passes remain: a pass joins the chain only once its program has been built.
    EXPECT_EQ(scene.getPostPasses().size(), 2u);
}

TEST_F(SceneTest, EmptyChainCannotBeDrawn) {
    scene.resetPostPasses();
    // The scene is drawn into the first pass's target, so without a pass there is nowhere to draw
    // and no part of a frame is produced.
    EXPECT_THROW(scene.draw(renderer, 0.0), std::logic_error);
    EXPECT_TRUE(renderer.frames.empty());
}

TEST(Scene, DrawBeforeInitThrowsInsteadOfDrawingNothing) {
    RecordingRenderer renderer;
    sceno::Scene scene;
    EXPECT_THROW(scene.draw(renderer, 0.0), std::logic_error);
    EXPECT_TRUE(renderer.frames.empty());
}

TEST_F(SceneTest, AspectOfTheResolutionReachesTheProjection) {
    addObject("a");
    scene.getGraph().addNode("n", itemShowing("a"));
    const auto& commands = drawOnce();
    // 1920 / 1080 rounds to the same float as 1.7777778, so exact equality holds. The projection
    // is the third value of the material's list.
    EXPECT_EQ(std::get<glm::mat4>(commands.at(firstItem).uniforms[2].second),
              sceno::matPerspective(0.7853982f, 1.7777778f, 0.5f, 20.0f));
}

}  // namespace

// Records the names handed to the delete operations.
struct DeletionRecorder : RecordingRenderer {
    // These lists hide the recorder's own members of the same names. Code using this type directly
    // sees the deleted handles, while the recorder's methods still work on their own records.
    std::vector<int> frameBuffers, renderBuffers, textures;
    void deleteFrameBuffer(rendo::FrameBuffer& handle) override {
        // The number is read first because the base class gets the handle by non-const reference
        // and may change it.
        frameBuffers.push_back(handle.get());
        RecordingRenderer::deleteFrameBuffer(handle);
    }
    void deleteRenderBuffer(rendo::RenderBuffer& handle) override {
        renderBuffers.push_back(handle.get());
        RecordingRenderer::deleteRenderBuffer(handle);
    }
    void deleteTexture(rendo::Texture& handle) override {
        textures.push_back(handle.get());
        RecordingRenderer::deleteTexture(handle);
    }
};

TEST(SceneChain, ResetThroughTheRendererFreesTheDroppedTargetsButNotTheirInputs) {
    DeletionRecorder renderer;
    sceno::Scene scene;
    scene.init(renderer, {64, 36});
    const rendo::Texture input = renderer.createTexture2d(rendo::TextureFormat::RGB8, 4, 4);
    sceno::PostProcessing::Inputs inputs{};
    inputs[0] = {"extra", input};
    scene.addPostPass(renderer, "uniform sampler2D extra;", inputs);
    // A copy, because the reset empties the chain and the handles are needed afterwards for the
    // comparison.
    const std::vector<sceno::PostProcessing::Pass> dropped = scene.getPostPasses();
    ASSERT_EQ(dropped.size(), 3u);

    scene.resetPostPasses(renderer);
    EXPECT_TRUE(scene.getPostPasses().empty());
    std::vector<int> frameBuffers, renderBuffers, textures;
    for (const auto& pass : dropped) {
        frameBuffers.push_back(pass.frameBuffer.get());
        renderBuffers.push_back(pass.renderBuffer.get());
        textures.push_back(pass.texture.get());
    }
    // Comparing whole vectors also checks that each target is deleted once and in the order of the
    // chain. An input deleted along with them would make the texture list longer.
    EXPECT_EQ(renderer.frameBuffers, frameBuffers);
    EXPECT_EQ(renderer.renderBuffers, renderBuffers);
    EXPECT_EQ(renderer.textures, textures) << "the extra input " << input.get() << " is the caller's";

    // The chain that replaces it draws as a chain made from scratch.
    scene.addPostPass(renderer, sceno::shader_gamma_encode, {});
    // With one pass in the new chain, the last command must read that pass's own new texture and
    // not one that was deleted.
    EXPECT_EQ(scene.drawFrame(0.0).back().textures[0].get(), scene.getPostPasses().at(0).texture.get());
}
