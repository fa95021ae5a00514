// The CPU cost of Renderer::render for a list of small draw commands, each carrying what the standard lit
// material sends: 15 single uniforms (three mat4, three int, four bool, one vec3, four float) and three
// arrays of eight vec3. Every command draws one tiny triangle into a 1x1 target, so the figure is the
// renderer's and driver's work per command, not rasterisation. Prints microseconds per command.
#include <benchmark/benchmark.h>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <vector>

#include "gl_context.h"
#include "render_helpers.h"

namespace {

const char* const vertexSource = R"(#version 450 core
layout(location = 0) in vec3 in_position;
uniform mat4 modelToView;
uniform mat4 worldToView;
uniform mat4 projection;
void main() { gl_Position = projection * worldToView * modelToView * vec4(in_position, 1.0); }
)";

const char* const fragmentSource = R"(#version 450 core
uniform sampler2D tex_color;
uniform sampler2D tex_normal;
uniform sampler2D tex_emissivity;
uniform bool mat_shaded;
uniform bool mat_textured;
uniform bool mat_normalmapped;
uniform bool mat_transparent;
uniform vec3 mat_color;
uniform float mat_ambient;
uniform float mat_diffuse;
uniform float mat_specular;
uniform float mat_shininess;
uniform vec3 light_position[8];
uniform vec3 light_diffuse[8];
uniform vec3 light_specular[8];
out vec4 colour;
void main() {
    vec3 sum = mat_color * mat_ambient;
    for (int i = 0; i < 8; ++i) {
        sum += light_diffuse[i] * mat_diffuse + light_specular[i] * mat_specular + light_position[i] * mat_shininess;
    }
    if (mat_textured) sum *= texture(tex_color, vec2(0.5)).rgb;
    if (mat_normalmapped) sum *= texture(tex_normal, vec2(0.5)).rgb;
    if (mat_shaded) sum += texture(tex_emissivity, vec2(0.5)).rgb;
    colour = vec4(sum, mat_transparent ? 0.5 : 1.0);
}
)";

std::vector<rendo::DrawCommand> makeCommands(rendo::RendererImpl& renderer, int count, bool withUniforms) {
    const rendo::ShaderProgram program = rendertest::makeProgram(renderer, vertexSource, fragmentSource);
    auto uniform = [&](const char* name) { return renderer.getUniform(program, name); };

    const float positions[] = {-0.5f, -0.5f, 0.0f, 0.5f, -0.5f, 0.0f, 0.0f, 0.5f, 0.0f};
    const unsigned indices[] = {0, 1, 2};
    const rendo::VertexArray triangle = renderer.createIndexedBuffer(positions, 9, indices, 3, nullptr, 0,
                                                                     nullptr, 0, nullptr, 0, nullptr, 0);

    rendo::Texture target = renderer.createTexture2d(rendo::TextureFormat::RGB16F, 1, 1);
    const rendo::RenderBuffer depth = renderer.createRenderBuffer2d(1, 1);
    const rendo::FrameBuffer frameBuffer = renderer.createFrameBuffer();
    renderer.framebufferTexture(frameBuffer, target);
    renderer.framebufferRenderbuffer(frameBuffer, depth);

    const std::vector<glm::vec3> eight(8, glm::vec3(0.1f, 0.2f, 0.3f));
    rendo::DrawCommand command = rendertest::makeDraw(program, triangle, frameBuffer);
    command.depthWrite = true;
    command.uniforms = {
        {uniform("modelToView"), glm::mat4(1.0f)},
        {uniform("worldToView"), glm::mat4(1.0f)},
        {uniform("projection"), glm::mat4(1.0f)},
        {uniform("tex_color"), 0},
        {uniform("tex_normal"), 1},
        {uniform("tex_emissivity"), 2},
        {uniform("mat_shaded"), true},
        {uniform("mat_textured"), false},
        {uniform("mat_normalmapped"), false},
        {uniform("mat_color"), glm::vec3(0.5f)},
        {uniform("mat_ambient"), 0.1f},
        {uniform("mat_diffuse"), 0.7f},
        {uniform("mat_specular"), 0.2f},
        {uniform("mat_shininess"), 16.0f},
        {uniform("mat_transparent"), false},
    };
    command.uniformArrays = {
        {uniform("light_position"), eight},
        {uniform("light_diffuse"), eight},
        {uniform("light_specular"), eight},
    };
    if (!withUniforms) {
        command.uniforms.clear();
        command.uniformArrays.clear();
    }
    return std::vector<rendo::DrawCommand>(static_cast<std::size_t>(count), command);
}

void renderCommands(benchmark::State& state) {
    auto& renderer = testsupport::GLContext::get().renderer();
    const auto commands = makeCommands(renderer, static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        renderer.render(commands);
        // Inside the loop so that work the driver deferred is paid for in the iteration that caused it.
        renderer.finish();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    state.counters["us_per_command"] =
        benchmark::Counter(static_cast<double>(state.range(0)) * 1e-6,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Arguments: commands in the list; 1 with the material's uniforms, 0 without (the bare cost of a draw).
BENCHMARK(renderCommands)
    ->ArgNames({"commands", "uniforms"})
    ->ArgsProduct({{1, 100, 1000}, {1, 0}})
    ->Unit(benchmark::kMicrosecond);

// A full-screen pass at 1920x1080 (sampling an RGB16F picture into an RGB16F target, as the post chain does),
// into a target without a depth buffer or with one (cleared, as the window is before the last pass), with
// depth testing off, on with GL_LESS (the renderer's default) and on with GL_ALWAYS. Without a depth buffer
// the GL has no depth to test, so the three should cost the same; with one, what the test reads costs.
// Raw GL calls, so that the depth state is the only difference between the arms. Prints milliseconds per
// pass.
void fullScreenPass(benchmark::State& state) {
    auto& renderer = testsupport::GLContext::get().renderer();
    constexpr int width = 1920;
    constexpr int height = 1080;
    const rendo::ShaderProgram program = rendertest::makeProgram(renderer, R"(#version 450 core
layout(location = 0) in vec3 in_position;
out vec2 texcoord;
void main() { texcoord = (in_position.xy + 1.0) * 0.5; gl_Position = vec4(in_position, 1.0); }
)",
                                                                 R"(#version 450 core
uniform sampler2D fbo;
in vec2 texcoord;
out vec4 outputColor;
void main() { outputColor = vec4(pow(texture(fbo, texcoord).rgb, vec3(1.0 / 2.2)), 1.0); }
)");
    const rendo::VertexArray triangle = rendertest::makeFullScreenTriangle(renderer);
    const rendo::Texture input = renderer.createTexture2d(rendo::TextureFormat::RGB16F, width, height);
    const rendo::Texture output = renderer.createTexture2d(rendo::TextureFormat::RGB16F, width, height);
    const rendo::FrameBuffer target = renderer.createFrameBuffer();
    renderer.framebufferTexture(target, output);
    if (state.range(0) != 0) {
        renderer.framebufferRenderbuffer(target, renderer.createRenderBuffer2d(width, height));
    }
    const long depth = state.range(1);

    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target.get()));
    glViewport(0, 0, width, height);
    glClear(GL_DEPTH_BUFFER_BIT);
    glUseProgram(static_cast<GLuint>(program.get()));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(input.get()));
    glBindVertexArray(static_cast<GLuint>(triangle.get()));
    glDepthMask(GL_FALSE);
    glDepthFunc(depth == 2 ? GL_ALWAYS : GL_LESS);
    for (auto _ : state) {
        // As the window is cleared before the last pass, colour and depth.
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDepthMask(GL_FALSE);
        if (depth != 0) {
            glEnable(GL_DEPTH_TEST);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, nullptr);
        glFinish();
    }
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glEnable(GL_DEPTH_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Arguments: the target has a depth buffer (1) or not (0); depth testing off (0), GL_LESS (1), GL_ALWAYS (2).
BENCHMARK(fullScreenPass)
    ->ArgNames({"depth_buffer", "depth_test"})
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
