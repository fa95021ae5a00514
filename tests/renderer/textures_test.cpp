// Textures and render targets: DXT1 data built here, raw 1D/2D uploads, cube maps, float targets, creation
// parameters, and the failure messages that the GL lets a test provoke.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "error.h"
#include "gl_context.h"
#include "render_helpers.h"

namespace {

using rendertest::near;
using testsupport::GLContext;
using testsupport::Pixel;

using Block = std::array<std::uint8_t, 8>;
using Indices = std::array<std::array<int, 4>, 4>;  // [row][column], row 0 first in memory

// One DXT1 block: two little-endian RGB565 end colours, then a byte per row of four 2-bit palette indices,
// the first pixel in the lowest bits. colour0 > colour1 selects the four-colour palette
// (c0, c1, 2/3 c0 + 1/3 c1, 1/3 c0 + 2/3 c1).
Block dxt1Block(std::uint16_t colour0, std::uint16_t colour1, const Indices& indices) {
    // The colours are split by shifts, so the bytes come out little-endian on whatever machine
    // runs the test: 0xF800 is stored as 00 F8.
    Block block{};
    block[0] = static_cast<std::uint8_t>(colour0 & 0xFF);
    block[1] = static_cast<std::uint8_t>(colour0 >> 8);
    block[2] = static_cast<std::uint8_t>(colour1 & 0xFF);
    block[3] = static_cast<std::uint8_t>(colour1 >> 8);
    for (int row = 0; row < 4; ++row) {
        // The row {0, 1, 2, 3} packs to 0 + (1 << 2) + (2 << 4) + (3 << 6) = 228, or 0xE4. Indices
        // must stay within 0 to 3, or they would spill into the next pixel's bits.
        int bits = 0;
        for (int column = 0; column < 4; ++column) {
            bits |= indices[row][column] << (2 * column);
        }
        block[4 + row] = static_cast<std::uint8_t>(bits);
    }
    return block;
}

// With all indices 0 each pixel takes colour0, so the second end colour has no effect on the
// result.
Block solidBlock(std::uint16_t colour) {
    return dxt1Block(colour, 0, Indices{});
}

// RGB565 keeps red in the top five bits, green in the middle six and blue in the low five. These
// colours use just empty or full channels, which expand to exactly 0 or 255, so the expected
// pixels need no rounding.
constexpr std::uint16_t red565 = 0xF800;
constexpr std::uint16_t green565 = 0x07E0;
constexpr std::uint16_t blue565 = 0x001F;
constexpr std::uint16_t white565 = 0xFFFF;
constexpr std::uint16_t yellow565 = 0xFFE0;
constexpr std::uint16_t cyan565 = 0x07FF;
constexpr std::uint16_t magenta565 = 0xF81F;

// Texel (x, y) of the bound texture covers an equal share of the window, so each texel is read unfiltered.
const char* const texelFetchFragment = R"(#version 450 core
uniform sampler2D tex;
out vec4 colour;
void main() { colour = texelFetch(tex, ivec2(gl_FragCoord.xy) * textureSize(tex, 0) / 64, 0); }
)";

// The window pixel in the middle of texel t of a texture that is texels wide.
int middleOf(int t, int texels) {
    // Multiplying before dividing keeps the integer result inside the texel: texel 1 of 4 covers
    // pixels 16 to 31 and gives 3 * 64 / 8 = 24; texel 5 of 6 gives 11 * 64 / 12 = 58, and the
    // shader's 58 * 6 / 64 leads back to 5.
    return (2 * t + 1) * rendertest::size / (2 * texels);
}

// Draws the texture over the whole window, where the callers then read pixels. The program and the
// triangle are made anew on each call, so the fragment source can differ and can sample 1D, 2D or
// cube textures.
void drawTexture(rendo::RendererImpl& renderer, const rendo::Texture& texture, const char* fragment) {
    rendo::DrawCommand draw =
        rendertest::makeDraw(rendertest::makeProgram(renderer, rendertest::positionVertexSource, fragment),
                             rendertest::makeFullScreenTriangle(renderer));
    // The shaders' sampler uniform is not set and so keeps its GLSL default of 0, which is why the
    // texture goes into slot 0.
    draw.textures[0] = texture;
    // Starts from black, so a draw that fails to land shows up as black and not as the picture of
    // an earlier test.
    renderer.clear(0.0f, 0.0f, 0.0f);
    renderer.render({draw});
}

// Asks by texture name and not through a binding point, so the query does not disturb the bindings
// that several tests check.
GLint textureParameter(const rendo::Texture& texture, GLenum name) {
    GLint value = 0;
    glGetTextureParameteriv(texture.get(), name, &value);
    return value;
}

// Looks at mip level 0, also by name, so the texture need not be bound.
GLint levelParameter(const rendo::Texture& texture, GLenum name) {
    GLint value = 0;
    glGetTextureLevelParameteriv(texture.get(), 0, name, &value);
    return value;
}

TEST(Textures, Dxt1BlockSamplesToItsPaletteColours) {
    auto& renderer = GLContext::get().renderer();
    // red565 is greater than blue565, which selects the four-colour palette. The index rows differ
    // from each other and are not all symmetric, so swapped rows, columns or bit order would
    // change the picture.
    const Block block =
        dxt1Block(red565, blue565, {{{0, 1, 2, 3}, {3, 2, 1, 0}, {0, 0, 1, 1}, {2, 2, 3, 3}}});
    const rendo::Texture texture = renderer.loadTextureDXT(4, 4, block.data());
    EXPECT_EQ(levelParameter(texture, GL_TEXTURE_INTERNAL_FORMAT), GL_COMPRESSED_RGB_S3TC_DXT1_EXT);
    drawTexture(renderer, texture, texelFetchFragment);

    // The two interpolated entries are a third of the way from one end to the other: 2/3 of 255 is
    // 170 and 1/3 is 85.
    const Pixel palette[4] = {{255, 0, 0, 255}, {0, 0, 255, 255}, {170, 0, 85, 255}, {85, 0, 170, 255}};
    // The same indices as in the block, with no flip: the first row in memory is texel row 0,
    // which the shader draws at the bottom of the window, where readPixel's y also starts.
    const Indices expected = {{{0, 1, 2, 3}, {3, 2, 1, 0}, {0, 0, 1, 1}, {2, 2, 3, 3}}};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            SCOPED_TRACE("texel " + std::to_string(column) + "," + std::to_string(row));
            // Decoders round the interpolated colours a little differently.
            EXPECT_TRUE(near(rendertest::readPixel(middleOf(column, 4), middleOf(row, 4)),
                             palette[expected[row][column]], 3));
        }
    }
}

// Neither side is a multiple of 4, so the loader has to round 6 up to two blocks each way: 2 * 2 *
// 8 = 32 bytes. Rounding down would give a single block.
TEST(Textures, Dxt1SixBySixIsFourBlocksInRowOrderOf32Bytes) {
    auto& renderer = GLContext::get().renderer();
    std::vector<std::uint8_t> data;
    for (std::uint16_t colour : {red565, green565, blue565, white565}) {
        const Block block = solidBlock(colour);
        data.insert(data.end(), block.begin(), block.end());
    }
    // The binding query further down reports the active unit, so the unit is fixed before the
    // texture is loaded.
    glActiveTexture(GL_TEXTURE0);
    const rendo::Texture texture = renderer.loadTextureDXT(6, 6, data.data());
    EXPECT_EQ(levelParameter(texture, GL_TEXTURE_COMPRESSED_IMAGE_SIZE), 32);
    EXPECT_EQ(rendertest::getInteger(GL_TEXTURE_BINDING_2D), texture.get()) << "stays bound";
    drawTexture(renderer, texture, texelFetchFragment);

    // Blocks run along the first block row, then the next.
    EXPECT_TRUE(near(rendertest::readPixel(middleOf(1, 6), middleOf(1, 6)), {255, 0, 0, 255}));
    // Texel (5, 1) lies in the second block, which covers columns 4 to 7; columns 6 and 7 are
    // stored but fall outside the image.
    EXPECT_TRUE(near(rendertest::readPixel(middleOf(5, 6), middleOf(1, 6)), {0, 255, 0, 255}));
    // Texel (1, 5) belongs to the third block, the first one of the second block row.
    EXPECT_TRUE(near(rendertest::readPixel(middleOf(1, 6), middleOf(5, 6)), {0, 0, 255, 255}));
    EXPECT_TRUE(near(rendertest::readPixel(middleOf(5, 6), middleOf(5, 6)), {255, 255, 255, 255}));
}

// Runs each way of creating a texture through the same checks: linear filtering, the wrap mode of
// its kind, and what it leaves bound. DXT pictures repeat and stay bound, while the others clamp
// to the edge and leave nothing bound.
TEST(Textures, CreationSetsFilteringWrappingAndBinding) {
    auto& renderer = GLContext::get().renderer();
    const Block block = solidBlock(red565);
    struct Case {
        const char* label;
        // A callable, so that the texture is created inside the loop, after the unit is selected
        // and under the row's trace, and not while the table is being built.
        std::function<rendo::Texture()> create;
        GLenum target;
        GLint wrap;
        bool staysBound;
    };
    // The order matters. The DXT row leaves its texture bound to the 2D target, and
    // createTexture2d in the next row is expected to reset that binding to 0; a row for another
    // target placed between them would still find the DXT texture bound and fail.
    const std::vector<Case> cases = {
        {"loadTextureDXT", [&] { return renderer.loadTextureDXT(4, 4, block.data()); }, GL_TEXTURE_2D,
         GL_REPEAT, true},
        {"createTexture2d", [&] { return renderer.createTexture2d(rendo::TextureFormat::RGB16F, 8, 8); },
         GL_TEXTURE_2D, GL_CLAMP_TO_EDGE, false},
        {"createTexture1d", [&] { return renderer.createTexture1d(8); }, GL_TEXTURE_1D, GL_CLAMP_TO_EDGE,
         false},
        {"createCubemap", [&] { return renderer.createCubemap(); }, GL_TEXTURE_CUBE_MAP, GL_CLAMP_TO_EDGE,
         false},
    };
    // Pairs each target with the name that queries its binding, so that each creation is checked
    // against all three targets and not just its own.
    const std::vector<std::pair<GLenum, GLenum>> bindings = {
        {GL_TEXTURE_2D, GL_TEXTURE_BINDING_2D},
        {GL_TEXTURE_1D, GL_TEXTURE_BINDING_1D},
        {GL_TEXTURE_CUBE_MAP, GL_TEXTURE_BINDING_CUBE_MAP}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        glActiveTexture(GL_TEXTURE0);
        const rendo::Texture texture = c.create();
        EXPECT_EQ(texture.getType(), c.target);
        EXPECT_EQ(textureParameter(texture, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
        EXPECT_EQ(textureParameter(texture, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
        EXPECT_EQ(textureParameter(texture, GL_TEXTURE_WRAP_S), c.wrap);
        EXPECT_EQ(textureParameter(texture, GL_TEXTURE_WRAP_T), c.wrap);
        // The third wrap direction is checked for cube maps alone, the one kind here that is
        // sampled with three coordinates.
        if (c.target == GL_TEXTURE_CUBE_MAP) {
            EXPECT_EQ(textureParameter(texture, GL_TEXTURE_WRAP_R), c.wrap);
        }
        for (const auto& [target, binding] : bindings) {
            // A texture that stays bound must be found under its own target; the other two targets
            // must hold 0 in that row too.
            const GLint expected = target == c.target && c.staysBound ? texture.get() : 0;
            EXPECT_EQ(rendertest::getInteger(binding), expected) << "binding of target " << target;
        }
    }
    // Besides the creations, this covers the parameter queries above: a refused query would leave
    // its value at 0 and an error behind.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(Textures, Upload2dReadsPaddedRgbRows) {
    auto& renderer = GLContext::get().renderer();
    // 3 texels of 3 bytes make 9 bytes a row, padded to 12; the padding must not be read as colour.
    const std::uint8_t rows[] = {
        255, 0,   0, 0, 255, 0,   0,   0, 255, 0xAA, 0xAA, 0xAA,  // bottom row
        255, 255, 0, 0, 255, 255, 255, 0, 255, 0xAA, 0xAA, 0xAA,
    };
    // With a width of 3 the padding matters: if rows were read as tightly packed, the second one
    // would start at byte 9 and its first texel would be the grey 0xAA, 0xAA, 0xAA in place of
    // yellow.
    rendo::Texture texture = renderer.createTexture2d(rendo::TextureFormat::RGB8, 3, 2);
    renderer.uploadTexture2d(texture, 3, 2, rows);
    // Unlike loadTextureDXT, an upload must leave the 2D target unbound.
    EXPECT_EQ(rendertest::getInteger(GL_TEXTURE_BINDING_2D), 0);
    drawTexture(renderer, texture, texelFetchFragment);

    // Indexed as [row][column] with the bottom row first, the order in which the bytes were given.
    const Pixel expected[2][3] = {{{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}},
                                  {{255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}}};
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column) {
            EXPECT_TRUE(
                near(rendertest::readPixel(middleOf(column, 3), middleOf(row, 2)), expected[row][column]))
                << column << "," << row;
        }
    }
}

// The alpha channel survives the upload: a draw that writes the texel's alpha as red shows it. Two rows of
// two texels, no padding; the first row given is the bottom one in the GL's coordinates.
TEST(Textures, Upload2dRgbaKeepsItsAlphaAndItsRows) {
    auto& renderer = GLContext::get().renderer();
    const std::uint8_t rows[] = {
        255, 0, 0,   0,   0, 255, 0, 64,   // row 0
        0,   0, 255, 128, 9, 9,   9, 255,  // row 1
    };
    rendo::Texture texture = renderer.createTexture2d(rendo::TextureFormat::RGBA8, 2, 2);
    // Checked before and after the upload, so an upload that allocated the image again in a format
    // without alpha would be caught.
    EXPECT_EQ(levelParameter(texture, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA8);
    renderer.uploadTexture2dRGBA(texture, 2, 2, rows);
    EXPECT_EQ(levelParameter(texture, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA8);
    EXPECT_EQ(rendertest::getInteger(GL_TEXTURE_BINDING_2D), 0);
    // Alpha has to travel in the red channel because near does not compare alpha; writing it to
    // the window's own alpha would prove nothing.
    drawTexture(renderer, texture, R"(#version 450 core
uniform sampler2D tex;
out vec4 colour;
void main() {
    vec4 texel = texelFetch(tex, ivec2(gl_FragCoord.xy) * textureSize(tex, 0) / 64, 0);
    colour = vec4(texel.a, texel.g, texel.b, 1.0);
}
)");
    // Red holds the texel's alpha: {0, 255, 0, 64} is expected as (64, 255, 0). The original red
    // is dropped, so the 255 of texel (0, 0) turns into 0.
    const Pixel expected[2][2] = {{{0, 0, 0, 255}, {64, 255, 0, 255}},
                                  {{128, 0, 255, 255}, {255, 9, 9, 255}}};
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            // Tolerance 0, since 8-bit values fetched without filtering and written to 8 bits
            // again come back unchanged.
            EXPECT_TRUE(
                near(rendertest::readPixel(middleOf(column, 2), middleOf(row, 2)), expected[row][column], 0))
                << column << "," << row;
        }
    }
}

TEST(Textures, Upload1dKeepsItsFloats) {
    auto& renderer = GLContext::get().renderer();
    // All four are exact in binary and in no sorted order, so reversed or shifted texels are
    // noticed. As red levels they read 32, 128, 191 and 64.
    const float values[] = {0.125f, 0.5f, 0.75f, 0.25f};
    rendo::Texture texture = renderer.createTexture1d(4);
    renderer.uploadTexture1d(texture, 4, values);
    EXPECT_EQ(levelParameter(texture, GL_TEXTURE_INTERNAL_FORMAT), GL_R32F);
    // The shader ignores y, so the window shows four vertical stripes and the row that is read,
    // 32, could be another one.
    drawTexture(renderer, texture, R"(#version 450 core
uniform sampler1D tex;
out vec4 colour;
void main() { colour = vec4(texelFetch(tex, int(gl_FragCoord.x) * textureSize(tex, 0) / 64, 0).r, 0.0, 0.0, 1.0); }
)");
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(
            near(rendertest::readPixel(middleOf(i, 4), 32), {rendertest::level(values[i]), 0, 0, 255}))
            << "texel " << i;
    }
}

TEST(Textures, CubemapFacesLandInTheirDirections) {
    auto& renderer = GLContext::get().renderer();
    // Six different colours, so two faces that change places cannot go unnoticed.
    const std::uint16_t colours[6] = {red565, green565, blue565, yellow565, cyan565, magenta565};
    // faces holds pointers into blocks, so blocks must stay alive and in place until the upload
    // has returned.
    std::array<Block, 6> blocks;
    std::array<const void*, 6> faces;
    for (int i = 0; i < 6; ++i) {
        blocks[i] = solidBlock(colours[i]);
        faces[i] = blocks[i].data();
    }
    rendo::Texture cubemap = renderer.createCubemap();
    // A 4x4 face is exactly one DXT1 block of 8 bytes. The pointers are given in the order +X, -X,
    // +Y, -Y, +Z, -Z.
    renderer.uploadCubemap(cubemap, 4, 4, faces.data());
    EXPECT_EQ(rendertest::getInteger(GL_TEXTURE_BINDING_CUBE_MAP), 0);
    // Splits the window into six vertical stripes, each sampling along one axis and so hitting the
    // middle of one face. As the faces are of one colour, their orientation is not covered by this
    // test.
    drawTexture(renderer, cubemap, R"(#version 450 core
uniform samplerCube tex;
out vec4 colour;
const vec3 directions[6] = vec3[](vec3(1, 0, 0), vec3(-1, 0, 0), vec3(0, 1, 0), vec3(0, -1, 0),
                                  vec3(0, 0, 1), vec3(0, 0, -1));
void main() { colour = texture(tex, directions[int(gl_FragCoord.x) * 6 / 64]); }
)");
    const Pixel expected[6] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                               {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}};
    const char* names[6] = {"+X", "-X", "+Y", "-Y", "+Z", "-Z"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(near(rendertest::readPixel(middleOf(i, 6), 32), expected[i])) << names[i];
    }
}

// Inspects the finished target by object name, since creating and attaching are expected to leave
// both the frame buffer and the renderbuffer binding at 0.
TEST(RenderTargets, AttachmentsMakeACompleteTargetAndLeaveNoneBound) {
    auto& renderer = GLContext::get().renderer();
    const rendertest::Target target = rendertest::makeTarget(renderer, rendo::TextureFormat::RGB16F);
    EXPECT_EQ(rendertest::getInteger(GL_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(rendertest::getInteger(GL_RENDERBUFFER_BINDING), 0);
    EXPECT_EQ(levelParameter(target.colour, GL_TEXTURE_INTERNAL_FORMAT), GL_RGB16F);
    EXPECT_EQ(glCheckNamedFramebufferStatus(target.frameBuffer.get(), GL_FRAMEBUFFER),
              static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    GLint depthBits = 0;
    glGetNamedRenderbufferParameteriv(target.depth.get(), GL_RENDERBUFFER_DEPTH_SIZE, &depthBits);
    EXPECT_EQ(depthBits, 24);
    // The same variable serves both attachment queries, and each is compared with the name of the
    // object that makeTarget attached.
    GLint attached = 0;
    glGetNamedFramebufferAttachmentParameteriv(target.frameBuffer.get(), GL_COLOR_ATTACHMENT0,
                                               GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &attached);
    EXPECT_EQ(attached, target.colour.get());
    glGetNamedFramebufferAttachmentParameteriv(target.frameBuffer.get(), GL_DEPTH_ATTACHMENT,
                                               GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &attached);
    EXPECT_EQ(attached, target.depth.get());
}

// A first pass writes (2, 3, 0.5) into a target; a second pass reads it back into the window scaled by 1/4.
// Only a float target keeps the values above 1.
TEST(RenderTargets, FloatTargetKeepsValuesAboveOneThroughASecondPass) {
    auto& renderer = GLContext::get().renderer();
    struct Case {
        const char* label;
        rendo::TextureFormat format;
        Pixel expected;
    };
    // In the float target 2, 3 and 0.5 survive and a quarter of them is 0.5, 0.75 and 0.125, or
    // levels 128, 191 and 32. RGB8 stores 2 and 3 as 1, so both come back as 0.25, level 64. The
    // shader scales alpha as well, but near ignores it, so the 255 here is not tested.
    const Case cases[] = {
        {"RGB16F", rendo::TextureFormat::RGB16F, {128, 191, 32, 255}},
        {"RGB8 clamps", rendo::TextureFormat::RGB8, {64, 64, 32, 255}},
    };
    const rendo::VertexArray triangle = rendertest::makeFullScreenTriangle(renderer);
    const rendo::ShaderProgram bright = rendertest::makeSolidProgram(renderer, 2.0f, 3.0f, 0.5f);
    // Fetches the texel at the window pixel's own coordinates, which works because the target and
    // the window are both 64x64.
    const rendo::ShaderProgram quarter =
        rendertest::makeProgram(renderer, rendertest::positionVertexSource, R"(#version 450 core
uniform sampler2D tex;
out vec4 colour;
void main() { colour = texelFetch(tex, ivec2(gl_FragCoord.xy), 0) * 0.25; }
)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const rendertest::Target target = rendertest::makeTarget(renderer, c.format);
        rendo::DrawCommand clearTarget;
        clearTarget.clear = true;
        clearTarget.frameBuffer = target.frameBuffer;
        // No frame buffer is given, so this pass draws into the window, where readPixel looks.
        rendo::DrawCommand readBack = rendertest::makeDraw(quarter, triangle);
        readBack.textures[0] = target.colour;
        renderer.clear(0.0f, 0.0f, 0.0f);
        // The list order is what the test rests on: a new target's contents are undefined until it
        // is cleared, and the second pass can read the colours just after the first one has
        // written them.
        renderer.render({clearTarget, rendertest::makeDraw(bright, triangle, target.frameBuffer), readBack});
        EXPECT_TRUE(near(rendertest::readPixel(20, 40), c.expected));
    }
}

TEST(TextureFailures, UnknownFormatThrowsBeforeAnyGLCall) {
    auto& renderer = GLContext::get().renderer();
    // Unit 3 serves as a marker: it is still active afterwards if the format was rejected before
    // the function touched the GL.
    glActiveTexture(GL_TEXTURE3);
    for (int value : {0, 4}) {
        SCOPED_TRACE(value);
        try {
            renderer.createTexture2d(static_cast<rendo::TextureFormat>(value), 4, 4);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "unknown texture format");
        }
        // createTexture2d would have selected unit 0 first.
        EXPECT_EQ(rendertest::getInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE3);
    }
    // Other tests and helpers expect unit 0 to be active, so the marker must not outlast this
    // test.
    glActiveTexture(GL_TEXTURE0);
}

// Each row makes one failure happen and names the message it must carry. "pending" rows leave a GL error
// behind first (from an unrelated call), which the operation's first check reports as its own failure.
TEST(TextureFailures, MessagesNameTheFailedStep) {
    auto& renderer = GLContext::get().renderer();
    const Block block = solidBlock(red565);
    std::array<const void*, 6> faces = {block.data(), block.data(), block.data(),
                                        block.data(), block.data(), block.data()};
    // One RGB texel with a fourth byte to fill the row to 4 bytes; the RGBA uploads read the same
    // four bytes.
    const std::uint8_t rgb[4] = {1, 2, 3, 0};
    const float one = 1.0f;
    rendo::Texture texture2d = renderer.createTexture2d(rendo::TextureFormat::RGB8, 4, 4);
    rendo::Texture texture1d = renderer.createTexture1d(4);
    rendo::Texture cubemap = renderer.createCubemap();
    // Default-constructed and never given a GL texture, which makes it the invalid handle of the
    // rows below.
    rendo::Texture none;
    const rendo::RenderBuffer renderBuffer = renderer.createRenderBuffer2d(4, 4);
    const rendo::FrameBuffer frameBuffer = renderer.createFrameBuffer();
    // This message comes from the DXT loader. It lacks the "rendo: " prefix of the others, and its
    // exception is expected not to be a rendo::Exception.
    const std::string invalidValue = "glCompressedTexImage2D error: invalid value";

    struct Case {
        const char* label;
        bool pending;
        // Deferred, so that the failing call runs inside the loop, once old errors are drained and
        // stderr is captured. The lambdas capture by reference and use the objects made above,
        // which the rows share.
        std::function<void()> call;
        std::string message;
        bool rendoException;
    };
    const std::vector<Case> cases = {
        // An invalid handle or the wrong kind of texture.
        {"upload2d of none", false, [&] { renderer.uploadTexture2d(none, 1, 1, rgb); },
         "rendo: texture is not valid", true},
        {"upload2d rgba of none", false, [&] { renderer.uploadTexture2dRGBA(none, 1, 1, rgb); },
         "rendo: texture is not valid", true},
        {"upload2d rgba into a 1d texture", false,
         [&] { renderer.uploadTexture2dRGBA(texture1d, 1, 1, rgb); }, "rendo: texture upload failed", true},
        {"upload1d of none", false, [&] { renderer.uploadTexture1d(none, 1, &one); },
         "rendo: texture is not valid", true},
        {"cube upload of none", false, [&] { renderer.uploadCubemap(none, 4, 4, faces.data()); },
         "rendo: texture is not valid", true},
        {"cube upload of 2d", false, [&] { renderer.uploadCubemap(texture2d, 4, 4, faces.data()); },
         "rendo: not a cube map!", true},
        // The GL refuses the call itself.
        {"dxt negative width", false, [&] { renderer.loadTextureDXT(-4, 4, block.data()); }, invalidValue,
         false},
        {"2d negative width", false, [&] { renderer.createTexture2d(rendo::TextureFormat::RGB8, -1, 4); },
         "rendo: texture allocation failed", true},
        {"1d negative size", false, [&] { renderer.createTexture1d(-1); }, "rendo: texture allocation failed",
         true},
        {"upload2d negative width", false, [&] { renderer.uploadTexture2d(texture2d, -1, 1, rgb); },
         "rendo: texture upload failed", true},
        {"upload2d into a 1d texture", false, [&] { renderer.uploadTexture2d(texture1d, 1, 1, rgb); },
         "rendo: texture upload failed", true},
        {"upload1d negative size", false, [&] { renderer.uploadTexture1d(texture1d, -1, &one); },
         "rendo: texture upload failed", true},
        {"upload1d into a 2d texture", false, [&] { renderer.uploadTexture1d(texture2d, 1, &one); },
         "rendo: texture upload failed", true},
        {"cube faces not square", false, [&] { renderer.uploadCubemap(cubemap, 4, 8, faces.data()); },
         "rendo: texture upload failed", true},
        {"renderbuffer negative size", false, [&] { renderer.createRenderBuffer2d(-1, -1); },
         "rendo: failed to allocate renderbuffer", true},
        {"cube map as colour attachment", false, [&] { renderer.framebufferTexture(frameBuffer, cubemap); },
         "rendo: failed to bind framebuffer texture", true},
        {"no such renderbuffer", false,
         [&] { renderer.framebufferRenderbuffer(frameBuffer, rendo::RenderBuffer(987654)); },
         "rendo: failed to bind framebuffer renderbuffer", true},
        // An error nobody read before.
        {"pending: loadTextureDXT", true, [&] { renderer.loadTextureDXT(4, 4, block.data()); }, invalidValue,
         false},
        {"pending: createTexture2d", true,
         [&] { renderer.createTexture2d(rendo::TextureFormat::RGB8, 4, 4); }, "rendo: texture binding failed",
         true},
        {"pending: createTexture1d", true, [&] { renderer.createTexture1d(4); },
         "rendo: texture binding failed", true},
        {"pending: createCubemap", true, [&] { renderer.createCubemap(); }, "rendo: texture binding failed",
         true},
        {"pending: uploadTexture2d", true, [&] { renderer.uploadTexture2d(texture2d, 1, 1, rgb); },
         "rendo: texture binding failed", true},
        {"pending: uploadTexture1d", true, [&] { renderer.uploadTexture1d(texture1d, 1, &one); },
         "rendo: texture binding failed", true},
        {"pending: uploadCubemap", true, [&] { renderer.uploadCubemap(cubemap, 4, 4, faces.data()); },
         "rendo: texture binding failed", true},
        {"pending: createRenderBuffer2d", true, [&] { renderer.createRenderBuffer2d(4, 4); },
         "rendo: failed to bind renderbuffer", true},
        {"pending: framebufferTexture", true, [&] { renderer.framebufferTexture(frameBuffer, texture2d); },
         "rendo: failed to bind framebuffer texture", true},
        {"pending: framebufferRenderbuffer", true,
         [&] { renderer.framebufferRenderbuffer(frameBuffer, renderBuffer); },
         "rendo: failed to bind framebuffer renderbuffer", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The GL keeps an error until somebody reads it. Without this, one left by an earlier row
        // would be reported by the next row's first check, and that row would show the wrong
        // message.
        rendertest::drainGLErrors();
        testing::internal::CaptureStderr();  // the debug output reports each GL error as well
        if (c.pending) {
            glViewport(0, 0, -1, -1);  // GL_INVALID_VALUE, left unread
        }
        try {
            c.call();
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
            EXPECT_EQ(dynamic_cast<const rendo::Exception*>(&error) != nullptr, c.rendoException);
        }
        // Ends the capture and drops the text. Each capture has to be closed before the next row
        // starts one, since gtest allows a single stderr capture at a time.
        testing::internal::GetCapturedStderr();
    }
    // The failed calls may have stopped before their own cleanup, so errors and bindings are reset
    // here; other tests expect to find 0 bound.
    rendertest::drainGLErrors();
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// The GL refuses to bind a 1D texture to the 2D target and keeps the old binding. An upload that
// carried on regardless would overwrite whatever 2D texture was bound before, here the bystander.
TEST(TextureFailures, Upload2dOfAnotherKindLeavesTheBound2dTextureAlone) {
    auto& renderer = GLContext::get().renderer();
    const Block block = solidBlock(red565);
    glActiveTexture(GL_TEXTURE0);
    const rendo::Texture bystander = renderer.loadTextureDXT(4, 4, block.data());  // stays bound to 2D
    rendo::Texture texture1d = renderer.createTexture1d(1);
    // Bound again explicitly, so that the test does not depend on what createTexture1d does to the
    // 2D binding.
    glBindTexture(GL_TEXTURE_2D, bystander.get());
    // One blue texel, unlike the bystander in both size and colour, so a stray upload would show
    // in its width, its format and its picture.
    const std::uint8_t blue[4] = {0, 0, 255, 0};
    testing::internal::CaptureStderr();
    EXPECT_THROW(renderer.uploadTexture2d(texture1d, 1, 1, blue), rendo::Exception);
    testing::internal::GetCapturedStderr();
    // The refused binding may leave an error unread, which would otherwise make the checks and the
    // draw below fail for the wrong reason.
    rendertest::drainGLErrors();
    EXPECT_EQ(levelParameter(bystander, GL_TEXTURE_WIDTH), 4);
    EXPECT_EQ(levelParameter(bystander, GL_TEXTURE_INTERNAL_FORMAT), GL_COMPRESSED_RGB_S3TC_DXT1_EXT);
    drawTexture(renderer, bystander, texelFetchFragment);
    // Pixel (8, 8) lies in texel (0, 0), as 8 * 4 / 64 is 0, the one texel that a stray 1x1 upload
    // would have replaced.
    EXPECT_TRUE(near(rendertest::readPixel(8, 8), {255, 0, 0, 255}));
}

}  // namespace
