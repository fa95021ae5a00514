// Draw commands: clears, targets, commands without geometry, texture units, depth writes, the viewport of
// each target and the GL state a command leaves behind.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "gl_context.h"
#include "render_helpers.h"

namespace {

using rendertest::clearOf;
using rendertest::getInteger;
using rendertest::near;
using rendertest::readPixel;
using testsupport::GLContext;

TEST(DrawCommands, ClearCommandClearsItsTargetWithTheCurrentClearColourAndKeepsItBound) {
    auto& renderer = GLContext::get().renderer();
    const rendertest::Target target = rendertest::makeTarget(renderer, rendo::TextureFormat::RGB8);
    rendo::DrawCommand fill =
        rendertest::makeDraw(rendertest::makeSolidProgram(renderer, 0.0f, 1.0f, 0.0f),
                             rendertest::makeFullScreenTriangle(renderer), target.frameBuffer);
    // Green and a depth of 0.5 (z = 0 mapped from -1..1 to 0..1) are put in first, so that the
    // later clear has both a colour and a depth to wipe out.
    fill.depthWrite = true;
    renderer.clear(0.0f, 0.0f, 0.0f);
    renderer.render({clearOf(target.frameBuffer), fill});
    ASSERT_TRUE(near(readPixel(target.frameBuffer, 30, 30), {0, 255, 0, 255}));
    ASSERT_FLOAT_EQ(rendertest::readDepth(target.frameBuffer, 30, 30), 0.5f);

    // In 8 bits the colour becomes 0.2 * 255 = 51, 0.4 * 255 = 102 and 0.6 * 255 = 153. The target
    // still holds green until the clear command runs.
    renderer.clear(0.2f, 0.4f, 0.6f);  // the colour that later clear commands use
    renderer.render({clearOf(target.frameBuffer)});
    // A clear command leaves its target bound, unlike a draw with geometry, after which the window
    // is bound again. The test therefore binds the window itself before going on.
    EXPECT_EQ(getInteger(GL_FRAMEBUFFER_BINDING), target.frameBuffer.get()) << "the target stays bound";
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_TRUE(near(readPixel(target.frameBuffer, 30, 30), {51, 102, 153, 255}));
    EXPECT_FLOAT_EQ(rendertest::readDepth(target.frameBuffer, 30, 30), 1.0f);
}

TEST(DrawCommands, ClearOfTheWindowThenADrawIntoIt) {
    auto& renderer = GLContext::get().renderer();
    const rendo::VertexArray everywhere = rendertest::makeFullScreenTriangle(renderer);
    // A triangle over the left half only: x from -1 to 0.
    const float positions[] = {-1.0f, -1.0f, 0.0f, 0.0f, -1.0f, 0.0f, -1.0f, 3.0f, 0.0f, 0.0f, 3.0f, 0.0f};
    // Two triangles sharing the edge from vertex 1 to vertex 2 make a rectangle from x = -1 to 0
    // and y = -1 to 3. The part above y = 1 is clipped, which leaves the left half: columns 0 to
    // 31 of the 64 in the window.
    const unsigned indices[] = {0, 1, 2, 1, 3, 2};
    const rendo::VertexArray leftHalf = renderer.createIndexedBuffer(positions, 12, indices, 6, nullptr, 0,
                                                                     nullptr, 0, nullptr, 0, nullptr, 0);
    rendo::DrawCommand red =
        rendertest::makeDraw(rendertest::makeSolidProgram(renderer, 1.0f, 0.0f, 0.0f), everywhere);
    // Red leaves depth 0.5 over the whole window. Blue lies at that same depth, so if the clear
    // command left the depth alone, the less test would reject blue.
    red.depthWrite = true;
    renderer.clear(0.2f, 0.4f, 0.6f);
    renderer.render({red});
    ASSERT_TRUE(near(readPixel(50, 30), {255, 0, 0, 255}));

    const rendo::DrawCommand blue =
        rendertest::makeDraw(rendertest::makeSolidProgram(renderer, 0.0f, 0.0f, 1.0f), leftHalf);
    renderer.render({clearOf(rendo::FrameBuffer()), blue});
    // Column 10 lies in the left half that blue covers; column 50 lies outside it and shows what
    // the clear alone left.
    EXPECT_TRUE(near(readPixel(10, 30), {0, 0, 255, 255})) << "drawn after the clear";
    EXPECT_TRUE(near(readPixel(50, 30), {51, 102, 153, 255})) << "cleared colour";
    EXPECT_FLOAT_EQ(rendertest::readDepth(rendo::FrameBuffer(), 50, 30), 1.0f) << "cleared depth";
}

// Both draws lie at the same depth and leave depthWrite unset. If the first one wrote its depth,
// the less test would reject the second, and the order of the list would no longer decide the
// colour.
TEST(DrawCommands, CommandsRunInListOrder) {
    auto& renderer = GLContext::get().renderer();
    const rendo::VertexArray triangle = rendertest::makeFullScreenTriangle(renderer);
    const auto red = rendertest::makeDraw(rendertest::makeSolidProgram(renderer, 1.0f, 0.0f, 0.0f), triangle);
    const auto green =
        rendertest::makeDraw(rendertest::makeSolidProgram(renderer, 0.0f, 1.0f, 0.0f), triangle);
    renderer.clear(0.0f, 0.0f, 0.0f);
    renderer.render({red, green});
    EXPECT_TRUE(near(readPixel(30, 30), {0, 255, 0, 255}));
    // No clear is needed in between: the depth is still 1.0 from the clear above, so both draws
    // pass again and the last one shows.
    renderer.render({green, red});
    EXPECT_TRUE(near(readPixel(30, 30), {255, 0, 0, 255}));
}

TEST(DrawCommands, CommandWithoutVertexArrayOnlyBindsItsTarget) {
    auto& renderer = GLContext::get().renderer();
    const rendertest::Target target = rendertest::makeTarget(renderer, rendo::TextureFormat::RGB8);
    renderer.clear(0.2f, 0.4f, 0.6f);
    renderer.render({clearOf(target.frameBuffer)});
    // Unbinds the target, so that finding it bound after the render can only be the work of the
    // command.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // Red differs from the cleared colour, so anything drawn in spite of the empty vertex array
    // would show.
    const rendo::ShaderProgram program = rendertest::makeSolidProgram(renderer, 1.0f, 0.0f, 0.0f);
    const rendo::DrawCommand nothing =
        rendertest::makeDraw(program, rendo::VertexArray(), target.frameBuffer);
    // Throws away older errors, so that the check at the end speaks for this render call alone.
    rendertest::drainGLErrors();
    renderer.render({nothing});
    EXPECT_EQ(getInteger(GL_FRAMEBUFFER_BINDING), target.frameBuffer.get());
    EXPECT_EQ(getInteger(GL_CURRENT_PROGRAM), 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_TRUE(near(readPixel(target.frameBuffer, 30, 30), {51, 102, 153, 255}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(DrawCommands, TexturesLandOnTheListedUnitsAndNoOthers) {
    auto& renderer = GLContext::get().renderer();
    // Unit 1 holds a texture the test bound itself; the command lists units 0 and 2 only.
    const rendo::Texture red = rendertest::makeTexelTexture(renderer, 255, 0, 0);
    // Each of the three textures is full in one channel only, and the shader takes red from unit
    // 0, green from unit 1 and blue from unit 2. White comes out only if each unit holds its own
    // texture.
    const rendo::Texture green = rendertest::makeTexelTexture(renderer, 0, 255, 0);
    const rendo::Texture blue = rendertest::makeTexelTexture(renderer, 0, 0, 255);
    // Sits on unit 5, which neither the command nor the shader uses, to show that the command
    // leaves such a unit alone too.
    const rendo::Texture bystander = rendertest::makeTexelTexture(renderer, 9, 9, 9);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, green.get());
    glActiveTexture(GL_TEXTURE5);
    glBindTexture(GL_TEXTURE_2D, bystander.get());
    glActiveTexture(GL_TEXTURE0);

    const rendo::ShaderProgram program =
        rendertest::makeProgram(renderer, rendertest::positionVertexSource, R"(#version 450 core
uniform sampler2D unit0;
uniform sampler2D unit1;
uniform sampler2D unit2;
out vec4 colour;
void main() {
    colour = vec4(texelFetch(unit0, ivec2(0), 0).r, texelFetch(unit1, ivec2(0), 0).g,
                  texelFetch(unit2, ivec2(0), 0).b, 1.0);
}
)");
    rendo::DrawCommand draw = rendertest::makeDraw(program, rendertest::makeFullScreenTriangle(renderer));
    // A sampler uniform holds the number of a texture unit, not a texture, so these integers tie
    // the samplers to units 0, 1 and 2.
    draw.uniforms = {{renderer.getUniform(program, "unit0"), 0},
                     {renderer.getUniform(program, "unit1"), 1},
                     {renderer.getUniform(program, "unit2"), 2}};
    draw.textures[0] = red;
    draw.textures[2] = blue;
    renderer.clear(0.0f, 0.0f, 0.0f);
    renderer.render({draw});

    EXPECT_TRUE(near(readPixel(30, 30), {255, 255, 255, 255}))
        << "units 0 and 2 from the command, 1 untouched";
    EXPECT_EQ(getInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE2) << "the last unit the command used";
    // Units 0 and 2 are empty again after the command, while units 1 and 5 keep what the test
    // bound there.
    const GLint expectedAfter[8] = {0, green.get(), 0, 0, 0, bystander.get(), 0, 0};
    for (int unit = 0; unit < 8; ++unit) {
        // The 2D binding is reported for the active unit only, so the loop has to switch units.
        // That is also why the active unit is checked before the loop.
        glActiveTexture(GL_TEXTURE0 + unit);
        EXPECT_EQ(getInteger(GL_TEXTURE_BINDING_2D), expectedAfter[unit]) << "unit " << unit;
    }
    // Empties the two units the test filled itself and makes unit 0 active again, so that no
    // binding carries over to later tests on the same context.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE5);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
}

TEST(DrawCommands, DepthWriteFlagDecidesDepthAndTheMaskIsTrueAfterwards) {
    auto& renderer = GLContext::get().renderer();
    const rendertest::Target target = rendertest::makeTarget(renderer, rendo::TextureFormat::RGB8);
    const rendo::ShaderProgram program = rendertest::makeSolidProgram(renderer, 1.0f, 1.0f, 0.0f);
    const rendo::VertexArray triangle = rendertest::makeFullScreenTriangle(renderer, 0.0f);  // depth 0.5
    for (const bool depthWrite : {false, true}) {
        SCOPED_TRACE(depthWrite ? "depthWrite true" : "depthWrite false");
        rendo::DrawCommand draw = rendertest::makeDraw(program, triangle, target.frameBuffer);
        draw.depthWrite = depthWrite;
        renderer.clear(0.0f, 0.0f, 0.0f);
        // Starts with the test off, so the command has to switch it on. GL writes no depth at all
        // while the test is disabled, so the 0.5 expected below depends on that too.
        glDisable(GL_DEPTH_TEST);
        renderer.render({clearOf(target.frameBuffer), draw});

        EXPECT_TRUE(near(readPixel(target.frameBuffer, 30, 30), {255, 255, 0, 255})) << "drawn either way";
        // With the flag the triangle's 0.5 is stored; without it the 1.0 of the clear stays,
        // although the colour is drawn in both cases.
        EXPECT_FLOAT_EQ(rendertest::readDepth(target.frameBuffer, 30, 30), depthWrite ? 0.5f : 1.0f);
        // The mask also governs glClear, so a mask left false would make the next depth clear do
        // nothing.
        GLboolean mask = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        EXPECT_EQ(mask, GL_TRUE);
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << "every command switches depth testing on";
        EXPECT_EQ(getInteger(GL_CURRENT_PROGRAM), 0);
        EXPECT_EQ(getInteger(GL_VERTEX_ARRAY_BINDING), 0);
        EXPECT_EQ(getInteger(GL_FRAMEBUFFER_BINDING), 0) << "the window is bound again after a target";
    }
}

TEST(DrawCommands, EveryCommandSwitchesDepthTestingOnAndATargetWithoutDepthPassesEveryFragment) {
    auto& renderer = GLContext::get().renderer();
    const rendertest::Target target = rendertest::makeTarget(renderer, rendo::TextureFormat::RGB8);
    // A clear, and a command without geometry, switch it on too.
    for (const rendo::DrawCommand& command : {clearOf(target.frameBuffer), rendo::DrawCommand{}}) {
        // Switched off again before each command, so the second cannot pass on what the first one
        // left on.
        glDisable(GL_DEPTH_TEST);
        renderer.render({command});
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // A target of a colour texture alone: with the test on, a second draw at the same depth still lands,
    // where a depth buffer would have kept the first.
    rendo::Texture colour =
        renderer.createTexture2d(rendo::TextureFormat::RGB8, rendertest::size, rendertest::size);
    // With no depth attachment GL passes every fragment, whether or not the test is enabled.
    rendo::FrameBuffer noDepth = renderer.createFrameBuffer();
    renderer.framebufferTexture(noDepth, colour);
    // z = 0.5 gives depth 0.75. Both draws share this triangle, so their depths are exactly equal.
    const rendo::VertexArray triangle = rendertest::makeFullScreenTriangle(renderer, 0.5f);
    rendo::DrawCommand first =
        rendertest::makeDraw(rendertest::makeSolidProgram(renderer, 0.0f, 1.0f, 0.0f), triangle, noDepth);
    rendo::DrawCommand second =
        rendertest::makeDraw(rendertest::makeSolidProgram(renderer, 1.0f, 0.0f, 0.0f), triangle, noDepth);
    // Both write depth, so that with a depth buffer the first stores 0.75 and the second fails,
    // since 0.75 is not less than 0.75.
    first.depthWrite = second.depthWrite = true;
    renderer.clear(0.0f, 0.0f, 0.0f);
    renderer.render({clearOf(noDepth), first, second});
    EXPECT_TRUE(near(readPixel(noDepth, 30, 30), {255, 0, 0, 255}));
    EXPECT_TRUE(near(readPixel(noDepth, 0, 0), {255, 0, 0, 255}));
    // The same two commands now go to the target with a depth buffer, so the depth attachment is
    // the only thing that differs between the two results.
    first.frameBuffer = second.frameBuffer = target.frameBuffer;
    renderer.render({clearOf(target.frameBuffer), first, second});
    EXPECT_TRUE(near(readPixel(target.frameBuffer, 30, 30), {0, 255, 0, 255})) << "with depth, the first";
    // The framebuffer goes before the texture attached to it, so the texture is no longer in use
    // there when it is deleted.
    renderer.deleteFrameBuffer(noDepth);
    renderer.deleteTexture(colour);
}

TEST(DrawCommands, AColourOnlyClearKeepsTheDepthAndAlwaysDrawsWhateverItHolds) {
    auto& renderer = GLContext::get().renderer();
    const rendertest::Target target = rendertest::makeTarget(renderer, rendo::TextureFormat::RGB8);
    // z = -0.5 gives depth 0.25, and the far draw's z = 0.5 gives 0.75.
    rendo::DrawCommand nearDraw =
        rendertest::makeDraw(rendertest::makeSolidProgram(renderer, 0.0f, 1.0f, 0.0f),
                             rendertest::makeFullScreenTriangle(renderer, -0.5f), target.frameBuffer);
    nearDraw.depthWrite = true;
    rendo::DrawCommand colourOnly = clearOf(target.frameBuffer);
    colourOnly.clearDepth = false;
    // A colour set on the command wins over the renderer's current clear colour, which is black
    // here.
    colourOnly.clearColor = glm::vec3(0.0f, 0.0f, 1.0f);
    rendo::DrawCommand farDraw =
        rendertest::makeDraw(rendertest::makeSolidProgram(renderer, 1.0f, 0.0f, 0.0f),
                             rendertest::makeFullScreenTriangle(renderer, 0.5f), target.frameBuffer);
    renderer.clear(0.0f, 0.0f, 0.0f);

    renderer.render({clearOf(target.frameBuffer), nearDraw, colourOnly});
    EXPECT_TRUE(near(readPixel(target.frameBuffer, 30, 30), {0, 0, 255, 255})) << "the colour is cleared";
    EXPECT_FLOAT_EQ(rendertest::readDepth(target.frameBuffer, 30, 30), 0.25f) << "the depth is kept";
    // 0.75 is not less than the kept 0.25, so nothing is drawn and the blue of the clear stays.
    // Had the depth been cleared to 1.0, red would show here.
    renderer.render({farDraw});
    EXPECT_TRUE(near(readPixel(target.frameBuffer, 30, 30), {0, 0, 255, 255}))
        << "less: behind the kept depth";
    farDraw.depthTest = rendo::DepthTest::Always;
    renderer.render({farDraw});
    EXPECT_TRUE(near(readPixel(target.frameBuffer, 30, 30), {255, 0, 0, 255})) << "always: drawn";
    // The depth function is context state: if it stayed at always, later draws that rely on the
    // less test would cover nearer ones.
    GLint function = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &function);
    EXPECT_EQ(function, GL_LESS) << "put back after the draw";
}

TEST(DrawCommands, DepthTestKeepsTheNearerDrawWhateverTheOrder) {
    auto& renderer = GLContext::get().renderer();
    // A local named near would hide the near() helper that the check below calls, hence the
    // underscore.
    rendo::DrawCommand near_ = rendertest::makeDraw(rendertest::makeSolidProgram(renderer, 0.0f, 0.0f, 1.0f),
                                                    rendertest::makeFullScreenTriangle(renderer, -0.5f));
    rendo::DrawCommand far_ = rendertest::makeDraw(rendertest::makeSolidProgram(renderer, 1.0f, 0.0f, 0.0f),
                                                   rendertest::makeFullScreenTriangle(renderer, 0.5f));
    near_.depthWrite = true;
    far_.depthWrite = true;
    renderer.clear(0.0f, 0.0f, 0.0f);
    glDisable(GL_DEPTH_TEST);
    // The nearer draw (depth 0.25) comes first, because that is the order in which the test has
    // work to do: without it the far one (0.75), drawn last, would cover the blue.
    renderer.render({near_, far_});
    EXPECT_TRUE(near(readPixel(30, 30), {0, 0, 255, 255}));
}

// One target size to try. The name becomes part of the test's name, where GoogleTest accepts only
// letters, digits and underscores, and it must be unique within the list.
struct TargetSize {
    const char* name;
    int width;
    int height;
};

class TargetViewport : public testing::TestWithParam<TargetSize> {};

TEST_P(TargetViewport, FullScreenDrawFillsTheWholeTargetWhateverViewportWasLeftBehind) {
    auto& renderer = GLContext::get().renderer();
    const auto [name, width, height] = GetParam();
    const rendertest::Target target =
        rendertest::makeTarget(renderer, rendo::TextureFormat::RGB8, width, height);
    const rendo::DrawCommand fill =
        rendertest::makeDraw(rendertest::makePlaceProgram(renderer),
                             rendertest::makeFullScreenTriangle(renderer), target.frameBuffer);
    renderer.clear(0.0f, 0.0f, 0.0f);

    // A 1x1 viewport is left behind on purpose. glClear fills the target whatever the viewport is,
    // so the pixels would not show a wrong one and the viewport itself is read back.
    glViewport(0, 0, 1, 1);
    renderer.render({clearOf(target.frameBuffer)});
    std::array<GLint, 4> viewport{};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    EXPECT_EQ(viewport, (std::array<GLint, 4>{0, 0, width, height})) << "a clear sets it too";
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // Shrunk once more before the draw: under a viewport left at 1x1 the full-screen triangle
    // would cover a single pixel. The commands have to set it to the target's size, for example
    // 128x24.
    glViewport(0, 0, 1, 1);
    renderer.render({clearOf(target.frameBuffer), fill});
    EXPECT_TRUE(rendertest::showsPlaceColours(target.frameBuffer, width, height));
}

// Smaller and larger than the 64x64 window, in one direction or both.
INSTANTIATE_TEST_SUITE_P(Sizes, TargetViewport,
                         testing::Values(TargetSize{"smaller", 16, 8}, TargetSize{"larger", 100, 80},
                                         TargetSize{"wider_and_lower", 128, 24}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DrawCommands, DrawIntoTheWindowAfterASmallTargetFillsTheWholeWindow) {
    auto& renderer = GLContext::get().renderer();
    const rendertest::Target small = rendertest::makeTarget(renderer, rendo::TextureFormat::RGB8, 16, 8);
    const rendo::ShaderProgram program = rendertest::makePlaceProgram(renderer);
    const rendo::VertexArray triangle = rendertest::makeFullScreenTriangle(renderer);
    renderer.clear(0.0f, 0.0f, 0.0f);
    glViewport(0, 0, 1, 1);
    // The small target comes first in the same list. If its 16x8 viewport stayed in force, the
    // second draw would fill only that corner of the 64x64 window.
    renderer.render({clearOf(small.frameBuffer), rendertest::makeDraw(program, triangle, small.frameBuffer),
                     clearOf(rendo::FrameBuffer()), rendertest::makeDraw(program, triangle)});
    EXPECT_TRUE(rendertest::showsPlaceColours(rendo::FrameBuffer(), GLContext::width, GLContext::height));
}

}  // namespace
