/*
 * Turns a frame's draw commands into flat records once, then issues them as GL calls as often as
 * asked. The constructor settles what can be known beforehand: target sizes, scissor pixels, which
 * uniforms and textures count, and which units must be emptied. Uniforms of all steps share one
 * vector and their floats another; a step holds a range of the first, a uniform an index into the
 * second, so both may only grow in step order. replay() changes no member, only GL state, and
 * starts by clearing the window target.
 */
#include "raw_replay.h"

#include <GL/glew.h>

#include <tuple>
#include <type_traits>

#include <glm/gtc/type_ptr.hpp>

#include "frame-buffer-size.h"
#include "target-area.h"

namespace rendo {

namespace {

// The size of a frame buffer's colour texture, asked once while preparing; (0, 0) without one.
std::pair<int, int> sizeOf(unsigned frameBuffer) {
    return frameBufferSize(frameBuffer).value_or(std::make_pair(0, 0));
}

}  // namespace

// Needs the GL context current, since sizes are asked of the GL here. They are frozen from then
// on: a target that changes size afterwards needs a new RawReplay.
RawReplay::RawReplay(const std::vector<DrawCommand>& commands, FrameBuffer windowTarget,
                     std::pair<int, int> windowSize, std::array<float, 3> clearColor)
    : windowFrameBuffer(windowTarget.isValid() ? static_cast<unsigned>(windowTarget.get()) : 0),
      windowWidth(windowSize.first),
      windowHeight(windowSize.second),
      clearColor(clearColor) {
    // With a target standing in for the window, windowSize is ignored and the size of that frame
    // buffer counts.
    if (windowTarget.isValid()) {
        std::tie(windowWidth, windowHeight) = sizeOf(windowFrameBuffer);
    }
    steps.reserve(commands.size());
    // The texture target bound on each unit by the steps so far (0: none).
    std::array<unsigned, 8> bound{};
    // One step per command, in command order, even for a command that neither clears nor draws: it
    // still binds its target and sets the viewport.
    for (const DrawCommand& command : commands) {
        Step step;
        if (command.frameBuffer.isValid()) {
            step.frameBuffer = static_cast<unsigned>(command.frameBuffer.get());
            std::tie(step.width, step.height) = sizeOf(step.frameBuffer);
        } else {
            step.frameBuffer = windowFrameBuffer;
            step.width = windowWidth;
            step.height = windowHeight;
        }
        step.clear = command.clear;
        step.clearDepth = command.clearDepth;
        step.draws = !command.clear && command.vertexArray.isValid();
        step.scissored = !command.area.isWhole();
        if (step.scissored) {
            // The area becomes pixels of this step's target, so width and height have to be
            // settled above first.
            const PixelRect rect = pixelsOf(command.area, step.width, step.height);
            step.scissor[0] = rect.x;
            step.scissor[1] = rect.y;
            step.scissor[2] = rect.width;
            step.scissor[3] = rect.height;
        }
        // A clear without a colour of its own takes the replay's, written out because replay()
        // does not restore the clear colour between steps.
        const glm::vec3 color =
            command.clearColor.value_or(glm::vec3(clearColor[0], clearColor[1], clearColor[2]));
        step.clearColor[0] = color.r;
        step.clearColor[1] = color.g;
        step.clearColor[2] = color.b;
        if (step.draws) {
            step.depthWrite = command.depthWrite;
            step.depthTest = command.depthTest;
            step.cullBackFaces = command.cullBackFaces;
            step.program = static_cast<unsigned>(command.program.get());
            step.vertexArray = static_cast<unsigned>(command.vertexArray.get());
            step.indexCount = static_cast<int>(command.vertexArray.getIndexes());
            // Where this step's uniforms begin in the shared vector. If the first draw adds 3 and
            // the second 2, the second has firstUniform 3 and uniformCount 2, covering indexes 3
            // and 4.
            step.firstUniform = uniforms.size();
            for (const auto& [uniform, value] : command.uniforms) {
                if (!uniform.isValid()) {
                    continue;
                }
                const int location = uniform.get();
                // The variant is resolved here, once, into a kind tag that replay() can switch on.
                std::visit(
                    [&](const auto& v) {
                        using T = std::decay_t<decltype(v)>;
                        if constexpr (std::is_same_v<T, float>) {
                            addUniform(UniformKind::Float, location, 1, 0, &v, 1);
                        } else if constexpr (std::is_same_v<T, int>) {
                            // The value travels in intValue, so no floats are stored; a null
                            // pointer with length 0 is an empty range to copy.
                            addUniform(UniformKind::Int, location, 1, v, nullptr, 0);
                        } else if constexpr (std::is_same_v<T, bool>) {
                            addUniform(UniformKind::Int, location, 1, v ? 1 : 0, nullptr, 0);
                        } else if constexpr (std::is_same_v<T, glm::vec2>) {
                            addUniform(UniformKind::Vec2, location, 1, 0, glm::value_ptr(v), 2);
                        } else if constexpr (std::is_same_v<T, glm::vec3>) {
                            addUniform(UniformKind::Vec3, location, 1, 0, glm::value_ptr(v), 3);
                        } else if constexpr (std::is_same_v<T, glm::vec4>) {
                            addUniform(UniformKind::Vec4, location, 1, 0, glm::value_ptr(v), 4);
                        } else {
                            // Whatever type is left lands here and is read as 16 floats, so a new
                            // kind of uniform value needs its own branch above.
                            addUniform(UniformKind::Mat4, location, 1, 0, glm::value_ptr(v), 16);
                        }
                    },
                    value);
            }
            for (const auto& [uniform, value] : command.uniformArrays) {
                if (!uniform.isValid()) {
                    continue;
                }
                const int location = uniform.get();
                std::visit(
                    [&](const auto& v) {
                        using T = typename std::decay_t<decltype(v)>::value_type;
                        const int count = static_cast<int>(v.size());
                        if constexpr (std::is_same_v<T, float>) {
                            addUniform(UniformKind::FloatArray, location, count, 0, v.data(), v.size());
                        } else if constexpr (std::is_same_v<T, glm::vec2>) {
                            // v[0] must not be touched when the array is empty, hence the null.
                            // Otherwise the elements are read as one run of floats: three vec2
                            // give count 3 and 6 floats.
                            addUniform(UniformKind::Vec2Array, location, count, 0,
                                       v.empty() ? nullptr : glm::value_ptr(v[0]), v.size() * 2);
                        } else if constexpr (std::is_same_v<T, glm::vec3>) {
                            addUniform(UniformKind::Vec3Array, location, count, 0,
                                       v.empty() ? nullptr : glm::value_ptr(v[0]), v.size() * 3);
                        } else {
                            addUniform(UniformKind::Vec4Array, location, count, 0,
                                       v.empty() ? nullptr : glm::value_ptr(v[0]), v.size() * 4);
                        }
                    },
                    value);
            }
            step.uniformCount = uniforms.size() - step.firstUniform;
            for (unsigned unit = 0; unit < command.textures.size(); ++unit) {
                const Texture& texture = command.textures[unit];
                if (texture.isValid()) {
                    step.textures.push_back(
                        {unit, {texture.getType(), static_cast<unsigned>(texture.get())}});
                    // Remembered so that a later draw leaving this unit empty knows which texture
                    // target to unbind.
                    bound[unit] = texture.getType();
                } else if (bound[unit] != 0) {
                    // A unit this draw leaves empty reads as empty, as it does after the engine's previous
                    // command: what an earlier draw bound there is taken away.
                    step.textures.push_back({unit, {bound[unit], 0}});
                    bound[unit] = 0;
                }
            }
        }
        steps.push_back(std::move(step));
    }
    // What is still marked as bound after the last step would otherwise outlive the replay.
    for (unsigned unit = 0; unit < bound.size(); ++unit) {
        if (bound[unit] != 0) {
            unitsToEmpty.push_back({unit, bound[unit]});
        }
    }
}

void RawReplay::addUniform(UniformKind kind, int location, int count, int intValue, const float* data,
                           std::size_t floats) {
    // The index is taken before the floats are appended, so it points at the first of them. After
    // a vec3 and a mat4 the next uniform starts at 19.
    uniforms.push_back({kind, location, count, intValue, values.size()});
    values.insert(values.end(), data, data + floats);
}

void RawReplay::replay() const {
    glBindFramebuffer(GL_FRAMEBUFFER, windowFrameBuffer);
    glViewport(0, 0, windowWidth, windowHeight);
    // glClear obeys both the scissor and the depth mask, so these are set before the opening
    // clear.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(clearColor[0], clearColor[1], clearColor[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (const Step& step : steps) {
        glBindFramebuffer(GL_FRAMEBUFFER, step.frameBuffer);
        glViewport(0, 0, step.width, step.height);
        // Set or switched off for every step, because the previous step's scissor is still in
        // force.
        if (step.scissored) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(step.scissor[0], step.scissor[1], step.scissor[2], step.scissor[3]);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        if (step.clear) {
            // An earlier draw may have left the mask off, and the depth would then survive the
            // clear.
            glDepthMask(GL_TRUE);
            glClearColor(step.clearColor[0], step.clearColor[1], step.clearColor[2], 1.0f);
            glClear(step.clearDepth ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT);
            continue;
        }
        if (!step.draws) {
            continue;
        }
        const bool far = step.depthTest == DepthTest::Far;
        // Needed even for DepthTest::Always: with the test disabled GL writes no depth either.
        glEnable(GL_DEPTH_TEST);
        // Far draws get depth 1.0 everywhere from the collapsed range below. GL_LEQUAL lets them
        // pass where the buffer still holds a cleared 1.0, which GL_LESS would reject, and nearer
        // geometry still hides them.
        glDepthFunc(far ? GL_LEQUAL : step.depthTest == DepthTest::Always ? GL_ALWAYS : GL_LESS);
        glDepthRange(far ? 1.0 : 0.0, 1.0);
        if (step.cullBackFaces) {
            glEnable(GL_CULL_FACE);
        } else {
            glDisable(GL_CULL_FACE);
        }
        glDepthMask(step.depthWrite ? GL_TRUE : GL_FALSE);
        // Must precede the uniforms, as glUniform calls act on the current program.
        glUseProgram(step.program);
        for (std::size_t i = step.firstUniform; i < step.firstUniform + step.uniformCount; ++i) {
            const UniformStep& uniform = uniforms[i];
            // Not read for Int, which stored no floats; there it may point just past the end.
            const float* v = values.data() + uniform.first;
            switch (uniform.kind) {
                case UniformKind::Float:
                    glUniform1f(uniform.location, v[0]);
                    break;
                case UniformKind::Int:
                    glUniform1i(uniform.location, uniform.intValue);
                    break;
                case UniformKind::Vec2:
                    glUniform2f(uniform.location, v[0], v[1]);
                    break;
                case UniformKind::Vec3:
                    glUniform3f(uniform.location, v[0], v[1], v[2]);
                    break;
                case UniformKind::Vec4:
                    glUniform4f(uniform.location, v[0], v[1], v[2], v[3]);
                    break;
                case UniformKind::Mat4:
                    // Not transposed: glm stores matrices by column, as GL expects.
                    glUniformMatrix4fv(uniform.location, 1, GL_FALSE, v);
                    break;
                case UniformKind::FloatArray:
                    glUniform1fv(uniform.location, uniform.count, v);
                    break;
                case UniformKind::Vec2Array:
                    glUniform2fv(uniform.location, uniform.count, v);
                    break;
                case UniformKind::Vec3Array:
                    glUniform3fv(uniform.location, uniform.count, v);
                    break;
                case UniformKind::Vec4Array:
                    glUniform4fv(uniform.location, uniform.count, v);
                    break;
            }
        }
        // A name of 0 here unbinds that target on the unit.
        for (const auto& [unit, texture] : step.textures) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(texture.first, texture.second);
        }
        glBindVertexArray(step.vertexArray);
        // The null is an offset of 0 into the index buffer that the vertex array carries.
        glDrawElements(GL_TRIANGLES, step.indexCount, GL_UNSIGNED_INT, nullptr);
    }
    // Once a frame, the GL goes back to what the renderer's commands expect to find.
    for (const auto& [unit, target] : unitsToEmpty) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(target, 0);
    }
    glBindVertexArray(0);
    glUseProgram(0);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glDepthRange(0.0, 1.0);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    // Clear steps may have left their own colour set.
    glClearColor(clearColor[0], clearColor[1], clearColor[2], 1.0f);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace rendo
