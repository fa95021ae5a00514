// One draw or clear, as a plain value: everything the renderer needs to execute it is in the record.
//
// The scene builds a std::vector of these every frame and hands it to Renderer::render, which executes them
// in list order with no reordering, batching or state caching. Copying a command copies its lists and its
// handles (not the GL objects behind them).
#pragma once

#include <array>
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

struct DrawCommand {
    // Only clear the target (colour and depth, with the current clear colour); draw nothing.
    bool clear = false;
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
};

}  // namespace rendo
