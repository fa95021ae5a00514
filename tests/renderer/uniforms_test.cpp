// Every kind of uniform value reaches the shader: the fragment shader lays the value's components out as
// columns across the window (component i fills column i in red), and each column is read back.
#include <gtest/gtest.h>

#include <glm/mat4x4.hpp>

#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "gl_context.h"
#include "render_helpers.h"

namespace {

using rendertest::level;
using rendertest::near;
using testsupport::GLContext;

// One row of the test table. The four parts must agree: components lists exactly as many GLSL
// floats as expected has entries, in the same order, and value has the type that declaration
// names.
struct UniformCase {
    const char* label;
    const char* declaration;  // of the uniform "u"
    const char* components;   // GLSL floats, comma-separated, made from u
    // The alternative held here decides which list of the draw command carries the value: uniforms
    // for a single value, uniformArrays for an array.
    std::variant<rendo::UniformValue, rendo::UniformArrayValue> value;
    std::vector<float> expected;  // one per component, 0 to 1
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const UniformCase& c, std::ostream* out) {
    *out << c.label;
}

// Builds the shader around the case's own text. The integer expression in main picks the column:
// with three components, pixels 0 to 21 give index 0, 22 to 42 give 1 and 43 to 63 give 2. Pixel
// 63 yields n - 1, so the index stays inside v as long as the window is 64 pixels wide.
std::string fragmentSource(const UniformCase& c) {
    const std::string n = std::to_string(c.expected.size());
    return std::string("#version 450 core\nuniform ") + c.declaration +
           ";\nout vec4 colour;\nvoid main() {\n" + "    float v[" + n + "] = float[](" + c.components +
           ");\n" + "    colour = vec4(v[int(gl_FragCoord.x) * " + n + " / 64], 0.0, 0.0, 1.0);\n}\n";
}

// Sixteen distinct entries, so a transposed or reordered matrix shows.
glm::mat4 distinctMatrix() {
    glm::mat4 m;
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            // Entries run from 1/17 to 16/17, and column 1, row 2 holds 7/17. Since 255 / 17 is
            // 15, neighbouring entries lie 15 colour levels apart.
            m[column][row] = static_cast<float>(column * 4 + row + 1) / 17.0f;
        }
    }
    return m;
}

std::vector<float> matrixColumnMajor() {
    std::vector<float> values;
    const glm::mat4 m = distinctMatrix();
    for (int i = 0; i < 16; ++i) {
        // The column index changes slowest, as in matrixComponents: i = 6 reads m[1][2], which is
        // 7/17, and the seventh entry there is u[1][2].
        values.push_back(m[i / 4][i % 4]);
    }
    return values;
}

std::vector<glm::vec3> eightVec3() {
    std::vector<glm::vec3> values;
    for (int i = 0; i < 8; ++i) {
        // All 24 floats differ, from 1/25 to 24/25, so an element read at the wrong offset gives a
        // wrong colour; i = 2 gives 7/25, 8/25 and 9/25.
        values.emplace_back(static_cast<float>(3 * i + 1) / 25.0f, static_cast<float>(3 * i + 2) / 25.0f,
                            static_cast<float>(3 * i + 3) / 25.0f);
    }
    return values;
}

std::vector<float> flatten(const std::vector<glm::vec3>& values) {
    std::vector<float> flat;
    for (const auto& v : values) {
        flat.insert(flat.end(), {v.x, v.y, v.z});
    }
    return flat;
}

// GLSL and glm both index the column first, so the same pair of subscripts names the same entry on
// both sides.
const char* matrixComponents =
    "u[0][0], u[0][1], u[0][2], u[0][3], u[1][0], u[1][1], u[1][2], u[1][3], "
    "u[2][0], u[2][1], u[2][2], u[2][3], u[3][0], u[3][1], u[3][2], u[3][3]";

const char* eightVec3Components =
    "u[0].x, u[0].y, u[0].z, u[1].x, u[1].y, u[1].z, u[2].x, u[2].y, u[2].z, u[3].x, u[3].y, u[3].z, "
    "u[4].x, u[4].y, u[4].z, u[5].x, u[5].y, u[5].z, u[6].x, u[6].y, u[6].z, u[7].x, u[7].y, u[7].z";

std::vector<UniformCase> cases() {
    using rendo::UniformArrayValue;
    using rendo::UniformValue;
    // The matrix and the vec3 array take value and expected from the same helpers, so a change to
    // the numbers there reaches both.
    return {
        {"Float", "float u", "u", UniformValue(0.5f), {0.5f}},
        // Offset so that the sign of a negative int has to survive.
        {"Int", "int u", "float(u + 100) / 255.0", UniformValue(-23), {77.0f / 255.0f}},
        {"Bool", "bool u", "u ? 1.0 : 0.0", UniformValue(true), {1.0f}},
        {"Vec2", "vec2 u", "u.x, u.y", UniformValue(glm::vec2(0.25f, 0.75f)), {0.25f, 0.75f}},
        {"Vec3", "vec3 u", "u.x, u.y, u.z", UniformValue(glm::vec3(0.2f, 0.4f, 0.6f)), {0.2f, 0.4f, 0.6f}},
        {"Vec4",
         "vec4 u",
         "u.x, u.y, u.z, u.w",
         UniformValue(glm::vec4(0.8f, 0.6f, 0.4f, 0.2f)),
         {0.8f, 0.6f, 0.4f, 0.2f}},
        {"Mat4", "mat4 u", matrixComponents, UniformValue(distinctMatrix()), matrixColumnMajor()},
        {"FloatArray",
         "float u[4]",
         "u[0], u[1], u[2], u[3]",
         UniformArrayValue(std::vector<float>{0.1f, 0.3f, 0.5f, 0.7f}),
         {0.1f, 0.3f, 0.5f, 0.7f}},
        {"Vec2Array",
         "vec2 u[2]",
         "u[0].x, u[0].y, u[1].x, u[1].y",
         UniformArrayValue(std::vector<glm::vec2>{{0.1f, 0.2f}, {0.3f, 0.4f}}),
         {0.1f, 0.2f, 0.3f, 0.4f}},
        {"Vec3ArrayOfEight", "vec3 u[8]", eightVec3Components, UniformArrayValue(eightVec3()),
         flatten(eightVec3())},
        {"Vec4Array",
         "vec4 u[2]",
         "u[0].x, u[0].y, u[0].z, u[0].w, u[1].x, u[1].y, u[1].z, u[1].w",
         UniformArrayValue(std::vector<glm::vec4>{{0.9f, 0.8f, 0.7f, 0.6f}, {0.5f, 0.4f, 0.3f, 0.2f}}),
         {0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f}},
    };
}

class UniformReachesShader : public testing::TestWithParam<UniformCase> {};

TEST_P(UniformReachesShader, EveryComponentLandsInItsColumn) {
    const UniformCase& c = GetParam();
    auto& renderer = GLContext::get().renderer();
    // An error left over from an earlier test would otherwise be charged to this case by the
    // glGetError check at the end.
    rendertest::drainGLErrors();
    const rendo::ShaderProgram program =
        rendertest::makeProgram(renderer, rendertest::positionVertexSource, fragmentSource(c));
    const rendo::Uniform u = renderer.getUniform(program, "u");
    // A GLSL compiler may drop a uniform that does not affect the output, so each case's
    // components must use u for this lookup to succeed.
    ASSERT_TRUE(u.isValid());

    rendo::DrawCommand draw = rendertest::makeDraw(program, rendertest::makeFullScreenTriangle(renderer));
    if (const auto* single = std::get_if<rendo::UniformValue>(&c.value)) {
        draw.uniforms.emplace_back(u, *single);
    } else {
        draw.uniformArrays.emplace_back(u, std::get<rendo::UniformArrayValue>(c.value));
    }
    // No case expects a zero component, so a window left black by a failed draw does not pass for
    // a result.
    renderer.clear(0.0f, 0.0f, 0.0f);
    renderer.render(std::vector<rendo::DrawCommand>{draw});

    // The sampling below spans rendertest::size while the shader divides by a literal 64, so the
    // two must stay equal. With n = 3 the samples fall at x = 10, 32 and 53, one inside each
    // column.
    const int n = static_cast<int>(c.expected.size());
    for (int i = 0; i < n; ++i) {
        // The middle of column i; columns are 64 / n pixels wide.
        const int x = (2 * i + 1) * rendertest::size / (2 * n);
        EXPECT_TRUE(near(rendertest::readPixel(x, 32), {level(c.expected[i]), 0, 0, 255}))
            << "component " << i;
    }
    // Catches an upload or draw that raised a GL error even though the pixels came out right.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The label becomes part of the test's name, so it must be unique and hold only letters, digits
// and underscores. The table is built before any test body runs, so cases() must not need a GL
// context.
INSTANTIATE_TEST_SUITE_P(Alternatives, UniformReachesShader, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<UniformCase>& info) { return info.param.label; });

// A uniform starts at zero after linking, so drawing false alone would pass even if nothing were
// uploaded. Drawing true first means false has to overwrite it. Both outcomes have a colour, so
// black matches neither.
TEST(UniformValues, BoolFalseReplacesTrueAsZero) {
    auto& renderer = GLContext::get().renderer();
    const rendo::ShaderProgram program = rendertest::makeProgram(
        renderer, rendertest::positionVertexSource,
        "#version 450 core\nuniform bool u;\nout vec4 colour;\n"
        "void main() { colour = u ? vec4(0.0, 1.0, 0.0, 1.0) : vec4(1.0, 0.0, 0.0, 1.0); }\n");
    const rendo::Uniform u = renderer.getUniform(program, "u");
    const rendo::VertexArray triangle = rendertest::makeFullScreenTriangle(renderer);
    rendo::DrawCommand drawTrue = rendertest::makeDraw(program, triangle);
    drawTrue.uniforms.emplace_back(u, true);
    rendo::DrawCommand drawFalse = rendertest::makeDraw(program, triangle);
    drawFalse.uniforms.emplace_back(u, false);

    renderer.clear(0.0f, 0.0f, 0.0f);
    renderer.render(std::vector<rendo::DrawCommand>{drawTrue});
    EXPECT_TRUE(near(rendertest::readPixel(10, 10), {0, 255, 0, 255}));
    renderer.clear(0.0f, 0.0f, 0.0f);
    renderer.render(std::vector<rendo::DrawCommand>{drawFalse});
    EXPECT_TRUE(near(rendertest::readPixel(10, 10), {255, 0, 0, 255}));
}

// GL keeps a uniform's value in the program object until it is set again or the program is
// relinked, and the renderer must not reset it between commands.
TEST(UniformValues, ValueStaysInTheProgramForLaterCommands) {
    auto& renderer = GLContext::get().renderer();
    const rendo::ShaderProgram program =
        rendertest::makeProgram(renderer, rendertest::positionVertexSource,
                                "#version 450 core\nuniform float u;\nout vec4 colour;\nvoid main() { colour "
                                "= vec4(0.0, u, 0.0, 1.0); }\n");
    const rendo::VertexArray triangle = rendertest::makeFullScreenTriangle(renderer);
    rendo::DrawCommand setting = rendertest::makeDraw(program, triangle);
    setting.uniforms.emplace_back(renderer.getUniform(program, "u"), 0.6f);
    // Lists no uniforms, so its colour can come only from what the program already holds.
    const rendo::DrawCommand reusing = rendertest::makeDraw(program, triangle);

    renderer.clear(0.0f, 0.0f, 0.0f);
    renderer.render(std::vector<rendo::DrawCommand>{setting});
    // Without this clear, the green left by the first draw would satisfy the check even if the
    // second draw painted nothing.
    renderer.clear(0.0f, 0.0f, 0.0f);
    renderer.render(std::vector<rendo::DrawCommand>{reusing});
    EXPECT_TRUE(near(rendertest::readPixel(10, 10), {0, level(0.6f), 0, 255}));
}

}  // namespace
