// Building programs from GLSL, the driver's logs in the errors, and uniform lookup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "error.h"
#include "gl_context.h"
#include "render_helpers.h"

namespace {

using testsupport::GLContext;

// Has no inputs, so it can be linked with different vertex shaders, and its white is easy to tell
// from a black background.
const char* const solidFragment = R"(#version 450 core
out vec4 colour;
void main() { colour = vec4(1.0); }
)";

// Emits the triangle it receives unchanged. The position is written again for each vertex because
// outputs are undefined after EmitVertex.
const char* const passThroughGeometry = R"(#version 450 core
layout(triangles) in;
layout(triangle_strip, max_vertices = 3) out;
void main() {
    for (int i = 0; i < 3; ++i) {
        gl_Position = gl_in[i].gl_Position;
        EmitVertex();
    }
    EndPrimitive();
}
)";

// The whole info log of a shader or program, read the way the GL documents it.
template <typename GetParameter, typename GetLog>
std::string infoLog(GLuint name, GetParameter getParameter, GetLog getLog) {
    // GL counts the terminating null in this length and reports 0 when there is no log. Cutting at
    // the first null removes the terminator, and an empty string simply stays empty.
    GLint length = 0;
    getParameter(name, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(length), '\0');
    getLog(name, length, nullptr, log.data());
    return log.substr(0, log.find('\0'));
}

// Compiles the source a second time with plain GL calls, to learn what the driver says about it
// without going through the renderer. The log has to be read before the shader is deleted.
std::string ownCompileLog(GLenum type, const std::string& source) {
    const GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    const std::string log = infoLog(shader, glGetShaderiv, glGetShaderInfoLog);
    glDeleteShader(shader);
    return log;
}

// Does the same for linking. Deleting the program detaches the two shaders but does not delete
// them, so the caller can go on using its handles.
std::string ownLinkLog(const rendo::Shader& vertex, const rendo::Shader& fragment) {
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex.get());
    glAttachShader(program, fragment.get());
    glLinkProgram(program);
    const std::string log = infoLog(program, glGetProgramiv, glGetProgramInfoLog);
    glDeleteProgram(program);
    return log;
}

// Returns the text of the exception that the call throws. If nothing is thrown, the test is marked
// as failed and goes on with an empty message; exceptions of another type pass through.
template <typename Call>
std::string messageOf(Call call) {
    try {
        call();
    } catch (const rendo::Exception& error) {
        return error.what();
    }
    ADD_FAILURE() << "no rendo::Exception";
    return "";
}

// A null geometry argument means a program of two stages. The count of 2 also shows that the
// shaders stay attached after linking.
TEST(Programs, VertexAndFragmentLinkWithTwoShadersAttached) {
    auto& renderer = GLContext::get().renderer();
    const rendo::Shader vertex =
        renderer.createShader(rendo::Shader::Vertex, rendertest::positionVertexSource);
    const rendo::Shader fragment = renderer.createShader(rendo::Shader::Fragment, solidFragment);
    const rendo::ShaderProgram program = renderer.createProgram(vertex, fragment, nullptr);
    ASSERT_TRUE(program.isValid());
    GLint linked = 0;
    GLint attached = 0;
    glGetProgramiv(program.get(), GL_LINK_STATUS, &linked);
    glGetProgramiv(program.get(), GL_ATTACHED_SHADERS, &attached);
    EXPECT_EQ(linked, GL_TRUE);
    EXPECT_EQ(attached, 2);
}

// Checks the geometry stage in two ways: by the shader type and attachment count that GL reports,
// and by a draw whose triangles must pass through it.
TEST(Programs, GeometryShaderIsAttachedThirdAndDraws) {
    auto& renderer = GLContext::get().renderer();
    const rendo::Shader vertex =
        renderer.createShader(rendo::Shader::Vertex, rendertest::positionVertexSource);
    const rendo::Shader fragment = renderer.createShader(rendo::Shader::Fragment, solidFragment);
    const rendo::Shader geometry = renderer.createShader(rendo::Shader::Geometry, passThroughGeometry);
    GLint type = 0;
    glGetShaderiv(geometry.get(), GL_SHADER_TYPE, &type);
    EXPECT_EQ(type, GL_GEOMETRY_SHADER);
    const rendo::ShaderProgram program = renderer.createProgram(vertex, fragment, &geometry);
    GLint attached = 0;
    glGetProgramiv(program.get(), GL_ATTACHED_SHADERS, &attached);
    EXPECT_EQ(attached, 3);

    // On a black background the white pixel below can only come from the draw.
    renderer.clear(0.0f, 0.0f, 0.0f);
    renderer.render({rendertest::makeDraw(program, rendertest::makeFullScreenTriangle(renderer))});
    EXPECT_TRUE(rendertest::near(rendertest::readPixel(40, 40), {255, 255, 255, 255}));
}

// The expected text is built from the driver's own log for the same source, so no driver's wording
// is written down here. This relies on the driver giving the same log for both compilations.
TEST(Programs, CompileErrorCarriesTheDriverLogCutAt2048Characters) {
    auto& renderer = GLContext::get().renderer();
    struct Case {
        const char* label;
        std::string source;
    };
    // A name long enough that the driver's log quoting it runs past 2048 characters.
    const std::string longName(3000, 'q');
    const std::vector<Case> cases = {
        {"syntax error", "#version 450 core\nout vec4 colour;\nvoid main() { colour = vec4(1.0) }\n"},
        {"long log",
         "#version 450 core\nout vec4 colour;\nvoid main() { colour = vec4(" + longName + "); }\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        testing::internal::CaptureStderr();  // the driver repeats its log through the debug output
        const std::string log = ownCompileLog(GL_FRAGMENT_SHADER, c.source);
        const std::string message =
            messageOf([&] { renderer.createShader(rendo::Shader::Fragment, c.source.c_str()); });
        testing::internal::GetCapturedStderr();
        // With an empty log the comparison below would say nothing about whether the log is
        // carried over.
        ASSERT_FALSE(log.empty());
        // A log shorter than 2048 characters passes through substr whole, so one expression serves
        // both cases.
        EXPECT_EQ(message, "shader compilation error:\n" + log.substr(0, 2048) + "\n");
        // Only the source with the 3000-character name is this long. Without the check, a driver
        // that shortens the name would leave the cut untested.
        if (c.source.size() > 2048) {
            EXPECT_GT(log.size(), 2048u) << "the long case must overflow the log buffer";
        }
    }
}

// GL creates no shader for a type it does not know, so there is no log to read; the message keeps
// its heading and an empty log line.
TEST(Programs, ShaderTypeOutsideTheEnumerationFailsWithAnEmptyLog) {
    auto& renderer = GLContext::get().renderer();
    testing::internal::CaptureStderr();  // the GL reports the bad type through the debug output
    const std::string message =
        messageOf([&] { renderer.createShader(static_cast<rendo::Shader::Type>(3), solidFragment); });
    testing::internal::GetCapturedStderr();
    // Clears the error that the bad type raised, so that later checks for GL_NO_ERROR do not trip
    // over it.
    rendertest::drainGLErrors();
    EXPECT_EQ(message, "shader compilation error:\n\n");
}

// Both shaders compile by themselves, so the failure can only appear when they are linked. The log
// is expected whole here.
TEST(Programs, LinkErrorCarriesTheDriverLog) {
    auto& renderer = GLContext::get().renderer();
    // Compiles, but the function it calls is defined nowhere.
    const rendo::Shader vertex = renderer.createShader(rendo::Shader::Vertex, R"(#version 450 core
layout(location = 0) in vec3 in_position;
vec4 placed(vec3 p);
void main() { gl_Position = placed(in_position); }
)");
    const rendo::Shader fragment = renderer.createShader(rendo::Shader::Fragment, solidFragment);
    testing::internal::CaptureStderr();
    const std::string log = ownLinkLog(vertex, fragment);
    const std::string message = messageOf([&] { renderer.createProgram(vertex, fragment, nullptr); });
    testing::internal::GetCapturedStderr();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(message, "program linking error:\n" + log + "\n");
}

TEST(Programs, UniformLookupGivesLocationsOrInvalidHandles) {
    auto& renderer = GLContext::get().renderer();
    // The line break before #version is allowed, as white space may come before that directive.
    const rendo::ShaderProgram program =
        rendertest::makeProgram(renderer, rendertest::positionVertexSource, R"(
#version 450 core
uniform vec4 used;
uniform vec4 unused;
out vec4 colour;
void main() { colour = used; }
)");
    const rendo::Uniform used = renderer.getUniform(program, "used");
    EXPECT_TRUE(used.isValid());
    // Compares with GL's own answer instead of a fixed number, because the linker chooses the
    // location.
    EXPECT_EQ(used.get(), glGetUniformLocation(program.get(), "used"));
    EXPECT_FALSE(renderer.getUniform(program, "unused").isValid()) << "the linker drops what nothing reads";
    // GL answers -1 for a name that the program does not have, and -1 is also the value of an
    // empty handle.
    EXPECT_FALSE(renderer.getUniform(program, "absent").isValid());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Detects a GL call by its side effects: a known program is made current, and both it and a clear
// error state must survive the two setters.
TEST(Programs, SettingAnInvalidUniformMakesNoGLCall) {
    auto& renderer = GLContext::get().renderer();
    const rendo::ShaderProgram current = rendertest::makeSolidProgram(renderer, 1.0f, 0.0f, 0.0f);
    // Errors left from earlier work would otherwise be blamed on the setters.
    rendertest::drainGLErrors();
    glUseProgram(current.get());

    // Any call would leave program 0 current; with a program name that does not exist it would also raise
    // GL_INVALID_VALUE. Neither may happen.
    const rendo::ShaderProgram missing(987654);
    renderer.setUniformValue(missing, rendo::Uniform(), 1.0f);
    renderer.setUniformArrayValue(missing, rendo::Uniform(), std::vector<float>{1.0f});
    EXPECT_EQ(rendertest::getInteger(GL_CURRENT_PROGRAM), current.get());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The same probe catches a call when the uniform is valid.
    testing::internal::CaptureStderr();
    // Location 0 is a valid handle, so this call does reach GL. It shows that the probe can fail,
    // without which the two checks above would prove little.
    renderer.setUniformValue(missing, rendo::Uniform(0), 1.0f);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(rendertest::getInteger(GL_CURRENT_PROGRAM), 0);
    EXPECT_NE(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // A single glGetError takes only one error, so the rest are cleared for the tests that follow.
    rendertest::drainGLErrors();
}

}  // namespace
