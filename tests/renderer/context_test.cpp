/*
 * Checks the GL context that the other renderer tests draw with, the check that turns a pending GL
 * error into an exception, and the table of GL calls behind an interface. Results are mostly read
 * back with plain GL calls, so a wrapper is not judged by its own answers. GL error flags and
 * bindings belong to the context and outlast a test, which is why tests that look for an error
 * first drain old ones or provoke one themselves. glew.h has to come before the other GL headers,
 * since it refuses to compile after gl.h.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <GL/glu.h>

#include <string>

#include "error.h"
#include "gl-wrapper.h"
#include "gl_context.h"
#include "image.h"

namespace {

using testsupport::GLContext;

TEST(RendererContext, IsOpenGl45CoreWithDebugOutput) {
    GLContext::get();
    GLint major = 0;
    GLint minor = 0;
    GLint mask = 0;
    GLint flags = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
    glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
    // Joins the version into one number, so 4.5 gives 45 and a newer 4.6 gives 46 and passes too.
    EXPECT_GE(major * 10 + minor, 45);
    EXPECT_TRUE(mask & GL_CONTEXT_CORE_PROFILE_BIT);
    EXPECT_TRUE(flags & GL_CONTEXT_FLAG_DEBUG_BIT);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "start-up must leave no GL error behind";
}

TEST(RendererContext, ClearFillsColourAndResetsDepth) {
    auto& renderer = GLContext::get().renderer();
    // An 8-bit channel stores 0.01 * 255 = 2.55, rounded to the 3 expected below.
    renderer.clear(0.01f, 0.01f, 0.01f);
    renderer.finish();
    const auto image =
        capture::getImage(renderer, rendo::FrameBuffer(), 0, 0, GLContext::width, GLContext::height);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{31, 31}, std::pair{63, 63}}) {
        const auto pixel = image.at(x, y);
        EXPECT_EQ(pixel.r, 3);
        EXPECT_EQ(pixel.g, 3);
        EXPECT_EQ(pixel.b, 3);
        EXPECT_EQ(pixel.a, 255);
    }
    float depth = 0.0f;
    // Reads the window's depth at one pixel; 1.0 is the far end of the range and GL's default
    // clear depth.
    glReadPixels(5, 5, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_FLOAT_EQ(depth, 1.0f);
}

TEST(RendererContext, EveryDebugMessageIsOneLineOnStandardError) {
    GLContext::get();
    // Synchronous output so the message has been written by the time the insert call returns.
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    testing::internal::CaptureStderr();
    // A length of -1 tells GL that the text ends at its null character.
    glDebugMessageInsert(GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_OTHER, 1, GL_DEBUG_SEVERITY_NOTIFICATION,
                         -1, "hello from the test");
    glDebugMessageInsert(GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_ERROR, 2, GL_DEBUG_SEVERITY_HIGH, -1,
                         "second");
    const std::string output = testing::internal::GetCapturedStderr();
    // The switch is context state, so it would otherwise stay on for whatever runs next.
    glDisable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    EXPECT_EQ(output, "OpenGL Debug: hello from the test\nOpenGL Debug: second\n");
}

TEST(CheckGLError, ReturnsQuietlyWithoutPendingError) {
    GLContext::get();
    // One glGetError call returns and clears one flag, and several may be set, so it is repeated
    // until none is left; a stale error would make the check below throw.
    while (glGetError() != GL_NO_ERROR) {
    }
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(rendo::Error::CheckGLError("glCompressedTexImage2D"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(CheckGLError, NamesTheCallAndTheGluTextOfOnePendingError) {
    GLContext::get();
    testing::internal::CaptureStderr();  // the debug callback reports the error too
    glViewport(0, 0, -1, -1);            // GL_INVALID_VALUE
    testing::internal::GetCapturedStderr();
    // The expected text is built from GLU's own string and then also compared with a literal, so
    // both the source of the text and its exact wording are held.
    const std::string expected = std::string("glCompressedTexImage2D error: ") +
                                 reinterpret_cast<const char*>(gluErrorString(GL_INVALID_VALUE));
    try {
        rendo::Error::CheckGLError("glCompressedTexImage2D");
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), expected);
        EXPECT_EQ(std::string(error.what()), "glCompressedTexImage2D error: invalid value");
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "exactly one code is read";
}

// Through the interface, as a holder of the table calls it.
TEST(GLWrapper, ClearsAndReadsErrorsThroughTheTable) {
    GLContext::get();
    rendo::GLWrapper wrapper;
    rendo::GLInterface& gl = wrapper;
    while (gl.GetError() != GL_NO_ERROR) {
    }
    gl.Viewport(0, 0, GLContext::width, GLContext::height);
    gl.ClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 0);
    EXPECT_EQ(gl.GetError(), static_cast<unsigned>(GL_NO_ERROR));

    testing::internal::CaptureStderr();  // the debug callback reports the error too
    gl.Viewport(0, 0, -1, -1);
    testing::internal::GetCapturedStderr();
    // Reading the error clears it, so the second read must find nothing.
    EXPECT_EQ(gl.GetError(), static_cast<unsigned>(GL_INVALID_VALUE));
    EXPECT_EQ(gl.GetError(), static_cast<unsigned>(GL_NO_ERROR));
    EXPECT_STREQ(reinterpret_cast<const char*>(gl.ErrorString(GL_INVALID_VALUE)), "invalid value");
    // Compares addresses, not characters: the table must hand on the very pointer that GLU
    // returns.
    EXPECT_EQ(gl.ErrorString(GL_INVALID_ENUM), gluErrorString(GL_INVALID_ENUM));
}

TEST(GLWrapper, MakesBindsAndFreesObjectsThroughTheTable) {
    GLContext::get();
    rendo::GLWrapper wrapper;
    rendo::GLInterface& gl = wrapper;
    unsigned vertexArray = 0;
    unsigned buffer = 0;
    gl.GenVertexArrays(1, &vertexArray);
    gl.GenBuffers(1, &buffer);
    ASSERT_NE(vertexArray, 0u);
    ASSERT_NE(buffer, 0u);
    // A core profile has no usable default vertex array, so one must be bound before attributes
    // are set; it then records the attribute layout and the buffer bound at that moment.
    gl.BindVertexArray(vertexArray);
    gl.BindBuffer(GL_ARRAY_BUFFER, buffer);
    const float positions[6] = {0, 0, 1, 0, 0, 1};
    gl.BufferData(GL_ARRAY_BUFFER, sizeof positions, positions, GL_STATIC_DRAW);
    // Attribute 2 takes two floats per vertex, so the six floats are three vertices 8 bytes apart.
    gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    gl.EnableVertexAttribArray(2);
    GLint size = 0;
    GLint enabled = 0;
    GLint components = 0;
    // These queries answer for whatever is bound now, so they must come before the unbinding
    // below.
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    glGetVertexAttribiv(2, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    glGetVertexAttribiv(2, GL_VERTEX_ATTRIB_ARRAY_SIZE, &components);
    EXPECT_EQ(size, static_cast<GLint>(sizeof positions));
    EXPECT_EQ(enabled, GL_TRUE);
    EXPECT_EQ(components, 2);
    gl.BindVertexArray(0);
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    gl.DeleteBuffers(1, &buffer);
    gl.DeleteVertexArrays(1, &vertexArray);
    EXPECT_EQ(glIsBuffer(buffer), GL_FALSE);
    EXPECT_EQ(glIsVertexArray(vertexArray), GL_FALSE);

    const unsigned shader = gl.CreateShader(GL_FRAGMENT_SHADER);
    ASSERT_NE(shader, 0u);
    GLint type = 0;
    glGetShaderiv(shader, GL_SHADER_TYPE, &type);
    EXPECT_EQ(type, GL_FRAGMENT_SHADER);
    // The shader is attached to no program, so it is deleted at once; an attached one would only
    // be marked for deletion and still count as a shader.
    gl.DeleteShader(shader);
    EXPECT_EQ(glIsShader(shader), GL_FALSE);

    gl.Enable(GL_DEPTH_TEST);
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    EXPECT_EQ(gl.GetError(), static_cast<unsigned>(GL_NO_ERROR));
}

TEST(RendererCreation, WindowWithoutOpenGlGivesContextError) {
    GLContext::get();
    // Made without SDL_WINDOW_OPENGL, so SDL cannot create a GL context on it.
    SDL_Window* plain = SDL_CreateWindow("plain", 0, 0, 16, 16, SDL_WINDOW_HIDDEN);
    ASSERT_NE(plain, nullptr) << SDL_GetError();
    try {
        rendo::RendererImpl renderer(plain, true);
        FAIL() << "a renderer was made on a window without OpenGL";
    } catch (const rendo::Exception& error) {
        const std::string message = error.what();
        // Searching backwards from position 0 can match only at the start, so this is a test for
        // the prefix; the size check then makes sure a reason follows it.
        EXPECT_EQ(message.rfind("rendo: failed to create gl context: ", 0), 0u) << message;
        EXPECT_GT(message.size(), std::string("rendo: failed to create gl context: ").size()) << "SDL's text";
    }
    SDL_DestroyWindow(plain);
}

}  // namespace
