// Small building blocks for the renderer's GL tests: a full-screen triangle, programs from source text,
// off-screen targets, one-texel textures, pixel read-back and comparison.
//
// Everything here goes through the renderer under test (tests/support/gl_context.h gives the one context of
// the process, a 64x64 window); GL is called directly only to look at state. Objects made here live until
// the process ends, like the context.
#pragma once

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "image.h"
#include "renderer-impl.h"

namespace rendertest {

constexpr int size = 64;  // the test window's width and height, and the size of every target made here

// Reads and discards every pending GL error, so a test starts from a clean error state.
void drainGLErrors();

// GLSL 4.50 vertex shader that places location 0 (vec3) as clip-space position, unchanged.
extern const char* const positionVertexSource;

rendo::ShaderProgram makeProgram(rendo::RendererImpl& renderer, const std::string& vertexSource,
                                 const std::string& fragmentSource);
// A program drawing every fragment in one colour, out of positionVertexSource.
rendo::ShaderProgram makeSolidProgram(rendo::RendererImpl& renderer, float r, float g, float b);

// A program for the full-screen triangle that colours every fragment by where it lies in the viewport: red
// runs from 0 at the left edge to 1 at the right one, green from 0 at the bottom to 1 at the top.
rendo::ShaderProgram makePlaceProgram(rendo::RendererImpl& renderer);
// What the place program gives the pixel (x, y) of a viewport of width x height.
testsupport::Pixel placeColour(int x, int y, int width, int height);
// Whether the corners and the middle of frameBuffer (invalid: the window), taken as width x height, show the
// place program's colours for a viewport of exactly that size: the draw landed on the whole of it.
testing::AssertionResult showsPlaceColours(const rendo::FrameBuffer& frameBuffer, int width, int height);

// One triangle covering the whole viewport at depth z (NDC), positions only.
rendo::VertexArray makeFullScreenTriangle(rendo::RendererImpl& renderer, float z = 0.0f);

// A draw of geometry with program, into frameBuffer (invalid: the window).
rendo::DrawCommand makeDraw(const rendo::ShaderProgram& program, const rendo::VertexArray& geometry,
                            const rendo::FrameBuffer& frameBuffer = rendo::FrameBuffer());

// A clear of frameBuffer (invalid: the window) with the current clear colour.
rendo::DrawCommand clearOf(const rendo::FrameBuffer& frameBuffer);

// An off-screen target, size x size unless told: colour texture of the given format plus 24-bit depth.
struct Target {
    rendo::Texture colour;
    rendo::RenderBuffer depth;
    rendo::FrameBuffer frameBuffer;
};
Target makeTarget(rendo::RendererImpl& renderer, rendo::TextureFormat format, int width = size,
                  int height = size);

// A 1x1 RGB texture of one colour, through createTexture2d and uploadTexture2d.
rendo::Texture makeTexelTexture(rendo::RendererImpl& renderer, std::uint8_t r, std::uint8_t g,
                                std::uint8_t b);

// One pixel of the frame buffer bound for reading, at GL coordinates (origin bottom left).
testsupport::Pixel readPixel(int x, int y);
// The colour and depth of one pixel of a frame buffer (0 is the window); binds it for reading meanwhile.
testsupport::Pixel readPixel(const rendo::FrameBuffer& frameBuffer, int x, int y);
float readDepth(const rendo::FrameBuffer& frameBuffer, int x, int y);

// The 8-bit level a colour channel of value v (0 to 1) is stored as.
std::uint8_t level(float v);

// r, g and b each within tolerance levels of the expected colour (alpha is not compared).
testing::AssertionResult near(testsupport::Pixel actual, testsupport::Pixel expected, int tolerance = 1);

GLint getInteger(GLenum name);

}  // namespace rendertest
