// One draw or clear, as a plain value: everything the renderer needs to execute it is in the record.
//
// The scene builds a std::vector of these every frame and hands it to Renderer::render, which executes them
// in list order with no reordering, batching or state caching. Copying a command copies its lists and its
// handles (not the GL objects behind them). Every GL state a command names (depth test, culling, scissor,
// clear colour) is set by that command alone: a default command draws as every draw did before these fields
// existed, with depth testing, without culling, over its whole target.
#pragma once

#include <array>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "framebuffer.h"
#include "shaderprogram.h"
#include "texture.h"
#include "uniform.h"
#include "vertex-array.h"

namespace rendo {

using UniformValue = std::variant<float, int, bool, glm::vec2, glm::vec3, glm::vec4, glm::mat4>;
using UniformArrayValue =
    std::variant<std::vector<float>, std::vector<glm::vec2>, std::vector<glm::vec3>, std::vector<glm::vec4>>;

using UniformList = std::vector<std::pair<Uniform, UniformValue>>;
using UniformArrayList = std::vector<std::pair<Uniform, UniformArrayValue>>;

// How a draw meets the depth buffer. Depth testing itself is never switched off (a renderer made with depth
// testing enables it before every command): a full-screen pass into a target without a depth buffer passes
// the test everywhere, as the GL has no depth to compare with.
enum class DepthTest {
    // Fragments nearer than what is there pass (GL_LESS).
    Less,
    // Every fragment passes (GL_ALWAYS), whatever the target's depth holds: a full-screen pass, which must
    // cover its target and writes no depth, needs neither a cleared depth nor the cost of comparing with it.
    Always,
    // Drawn at the far plane (depth range 1 to 1) and passing where the depth is still the cleared 1
    // (GL_LEQUAL):
    // a backdrop drawn after the opaque draws covers only what none of them covered, and its hidden fragments
    // are rejected before they are shaded.
    Far,
};

// A part of the target, as fractions of its width and height counted from the bottom-left corner. The
// renderer rounds it outwards to whole pixels of the target the command is drawn into, so one area serves a
// target of any size.
struct TargetArea {
    float left = 0.0f;
    float bottom = 0.0f;
    float right = 1.0f;
    float top = 1.0f;

    bool isWhole() const { return left <= 0.0f && bottom <= 0.0f && right >= 1.0f && top >= 1.0f; }
    bool operator==(TargetArea const&) const = default;
};

struct DrawCommand {
    // Only clear the target (colour and depth, within `area`); draw nothing.
    bool clear = false;
    // A clear command clears depth as well as colour; false leaves the depth as it is, for a target whose
    // depth nothing after the clear reads (a window that only full-screen passes of DepthTest::Always draw).
    bool clearDepth = true;
    // The colour a clear command clears to; none: the one last given to Renderer::clear.
    std::optional<glm::vec3> clearColor;
    // Write depth during this draw.
    bool depthWrite = false;
    // Render target; invalid means the window's frame buffer.
    FrameBuffer frameBuffer;
    // Geometry; invalid means the command draws nothing (after binding its target).
    VertexArray vertexArray;
    ShaderProgram program;
    // Applied in list order, then the arrays; invalid uniforms are skipped.
    UniformList uniforms;
    UniformArrayList uniformArrays;
    // textures[i] is bound to unit i with its own target; invalid entries leave their unit alone.
    std::array<Texture, 8> textures;
    DepthTest depthTest = DepthTest::Less;
    // Triangles wound clockwise in the window are not drawn: for closed surfaces seen from outside, whose
    // back faces are always behind their front faces.
    bool cullBackFaces = false;
    // Pixels outside the area are left as they are, by draws and clears alike (a scissor).
    TargetArea area;
};

}  // namespace rendo
