/*
 * Builds the small GL objects and draw commands that renderer tests share, and reads pixels back
 * to compare them. The program builders go through makeProgram; programs, geometry and targets are
 * then joined by makeDraw and clearOf into commands that the caller still has to render. Checks
 * run the other way: a pixel or depth is fetched straight from the GL, level gives the 8-bit value
 * to expect, and near turns the comparison into a gtest result that shows both pixels. The readers
 * that take a frame buffer put the previous read binding back, so a check leaves that state as it
 * was.
 */
#include <GL/glew.h>

#include "render_helpers.h"

#include <cmath>
#include <cstdlib>

namespace rendertest {

// glGetError returns and clears one recorded flag per call, and several can be pending, so a
// single call would not be enough.
void drainGLErrors() {
    while (glGetError() != GL_NO_ERROR) {
    }
}

const char* const positionVertexSource = R"(#version 450 core
layout(location = 0) in vec3 in_position;
void main() { gl_Position = vec4(in_position, 1.0); }
)";

rendo::ShaderProgram makeProgram(rendo::RendererImpl& renderer, const std::string& vertexSource,
                                 const std::string& fragmentSource) {
    const rendo::Shader vertex = renderer.createShader(rendo::Shader::Vertex, vertexSource.c_str());
    const rendo::Shader fragment = renderer.createShader(rendo::Shader::Fragment, fragmentSource.c_str());
    return renderer.createProgram(vertex, fragment, nullptr);
}

rendo::ShaderProgram makeSolidProgram(rendo::RendererImpl& renderer, float r, float g, float b) {
    const std::string fragment = "#version 450 core\nout vec4 colour;\nvoid main() { colour = vec4(" +
                                 std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) +
                                 ", 1.0); }\n";
    return makeProgram(renderer, positionVertexSource, fragment);
}

rendo::ShaderProgram makePlaceProgram(rendo::RendererImpl& renderer) {
    return makeProgram(renderer, R"(#version 450 core
layout(location = 0) in vec3 in_position;
out vec2 place;
void main() {
    place = in_position.xy * 0.5 + 0.5;
    gl_Position = vec4(in_position, 1.0);
}
)",
                       R"(#version 450 core
in vec2 place;
out vec4 colour;
void main() { colour = vec4(place, 0.0, 1.0); }
)");
}

// In a 64 pixel wide viewport, x = 0 gives 0.5 / 64 * 255, which rounds to 2, and x = 63 gives
// 253; the extremes 0 and 255 are not reached.
testsupport::Pixel placeColour(int x, int y, int width, int height) {
    // Interpolated at the pixel's centre.
    return {level((x + 0.5f) / width), level((y + 0.5f) / height), 0, 255};
}

// The corners expose a viewport with the wrong origin or size, since the colour gradient would
// then be shifted or stretched. Checking stops at the first point that differs and names it.
testing::AssertionResult showsPlaceColours(const rendo::FrameBuffer& frameBuffer, int width, int height) {
    const int points[5][2] = {
        {0, 0}, {width - 1, 0}, {0, height - 1}, {width - 1, height - 1}, {width / 2, height / 2}};
    for (const auto& [x, y] : points) {
        testing::AssertionResult close = near(readPixel(frameBuffer, x, y), placeColour(x, y, width, height));
        if (!close) {
            return close << " at " << x << "," << y << " of " << width << "x" << height;
        }
    }
    return testing::AssertionSuccess();
}

// The long edge runs from (3, -1) to (-1, 3) and passes through (1, 1), so the triangle covers the
// whole clip square and no inner edge crosses the picture.
rendo::VertexArray makeFullScreenTriangle(rendo::RendererImpl& renderer, float z) {
    const float positions[] = {-1.0f, -1.0f, z, 3.0f, -1.0f, z, -1.0f, 3.0f, z};
    const unsigned indices[] = {0, 1, 2};
    return renderer.createIndexedBuffer(positions, 9, indices, 3, nullptr, 0, nullptr, 0, nullptr, 0, nullptr,
                                        0);
}

rendo::DrawCommand makeDraw(const rendo::ShaderProgram& program, const rendo::VertexArray& geometry,
                            const rendo::FrameBuffer& frameBuffer) {
    rendo::DrawCommand command;
    command.program = program;
    command.vertexArray = geometry;
    command.frameBuffer = frameBuffer;
    return command;
}

rendo::DrawCommand clearOf(const rendo::FrameBuffer& frameBuffer) {
    rendo::DrawCommand command;
    command.clear = true;
    command.frameBuffer = frameBuffer;
    return command;
}

Target makeTarget(rendo::RendererImpl& renderer, rendo::TextureFormat format, int width, int height) {
    Target target;
    target.colour = renderer.createTexture2d(format, width, height);
    target.depth = renderer.createRenderBuffer2d(width, height);
    target.frameBuffer = renderer.createFrameBuffer();
    renderer.framebufferTexture(target.frameBuffer, target.colour);
    renderer.framebufferRenderbuffer(target.frameBuffer, target.depth);
    return target;
}

rendo::Texture makeTexelTexture(rendo::RendererImpl& renderer, std::uint8_t r, std::uint8_t g,
                                std::uint8_t b) {
    // One row of 3 bytes, padded to the 4-byte row alignment the upload expects.
    const std::uint8_t texel[4] = {r, g, b, 0};
    rendo::Texture texture = renderer.createTexture2d(rendo::TextureFormat::RGB8, 1, 1);
    renderer.uploadTexture2d(texture, 1, 1, texel);
    return texture;
}

testsupport::Pixel readPixel(int x, int y) {
    // Straight from the GL rather than through the renderer under test.
    std::uint8_t rgba[4] = {0, 0, 0, 0};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

testsupport::Pixel readPixel(const rendo::FrameBuffer& frameBuffer, int x, int y) {
    // Saved and restored so that tests can inspect bindings after a read without seeing this
    // function's own.
    const GLint previous = getInteger(GL_READ_FRAMEBUFFER_BINDING);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frameBuffer.isValid() ? frameBuffer.get() : 0);
    const auto pixel = readPixel(x, y);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, previous);
    return pixel;
}

float readDepth(const rendo::FrameBuffer& frameBuffer, int x, int y) {
    const GLint previous = getInteger(GL_READ_FRAMEBUFFER_BINDING);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frameBuffer.isValid() ? frameBuffer.get() : 0);
    // Stored depths lie in 0 to 1, so -1 still being there shows that the read wrote nothing.
    float depth = -1.0f;
    glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, previous);
    return depth;
}

// Rounds to the nearest level: 0.5 gives 127.5 and so 128. v must lie in 0 to 1, because the cast
// does not clamp: 2.0 would give 510, which wraps to 254.
std::uint8_t level(float v) {
    return static_cast<std::uint8_t>(std::lround(v * 255.0f));
}

testing::AssertionResult near(testsupport::Pixel actual, testsupport::Pixel expected, int tolerance) {
    if (testsupport::near(actual, expected, tolerance)) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "pixel " << testsupport::describe(actual) << ", expected "
                                       << testsupport::describe(expected) << " within " << tolerance;
}

// Meant for names that have a single value, since glGetIntegerv writes as many integers as the
// name has and there is room for one here.
GLint getInteger(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

}  // namespace rendertest
