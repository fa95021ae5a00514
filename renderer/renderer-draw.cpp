// Draw commands and uniform assignment of RendererImpl.
#include <GL/glew.h>

#include <glm/gtc/type_ptr.hpp>

#include "frame-buffer-size.h"
#include "renderer-impl.h"
#include "target-area.h"

namespace rendo {

namespace {

constexpr GLuint textureUnits = 8;

// A frame buffer's size is asked of the GL on every command rather than recorded by the renderer: the GL
// already knows it, while a record would have to follow every create, upload (uploadTexture2d re-specifies a
// texture at the size it is given), attach and delete, and a name freed by a delete can come back for
// another object.

struct UniformVisitor {
    const ShaderProgram& program;
    const Uniform& uniform;

    void operator()(float v) const { glUniform1f(uniform.get(), v); }
    void operator()(int v) const { glUniform1i(uniform.get(), v); }
    void operator()(bool v) const { glUniform1i(uniform.get(), v ? 1 : 0); }
    void operator()(const glm::vec2& v) const { glUniform2f(uniform.get(), v.x, v.y); }
    void operator()(const glm::vec3& v) const { glUniform3f(uniform.get(), v.x, v.y, v.z); }
    void operator()(const glm::vec4& v) const { glUniform4f(uniform.get(), v.x, v.y, v.z, v.w); }
    void operator()(const glm::mat4& m) const {
        glUniformMatrix4fv(uniform.get(), 1, GL_FALSE, glm::value_ptr(m));
    }
};

struct UniformArrayVisitor {
    const ShaderProgram& program;
    const Uniform& uniform;

    // A float array goes in one call, even an empty one.
    void operator()(const std::vector<float>& v) const {
        glUniform1fv(uniform.get(), static_cast<GLsizei>(v.size()), v.data());
    }
    // The vector kinds go one element a call, element i to the location that follows the first by i.
    void operator()(const std::vector<glm::vec2>& v) const {
        for (std::size_t i = 0; i < v.size(); ++i) {
            glUniform2fv(location(i), 1, glm::value_ptr(v[i]));
        }
    }
    void operator()(const std::vector<glm::vec3>& v) const {
        for (std::size_t i = 0; i < v.size(); ++i) {
            glUniform3fv(location(i), 1, glm::value_ptr(v[i]));
        }
    }
    void operator()(const std::vector<glm::vec4>& v) const {
        for (std::size_t i = 0; i < v.size(); ++i) {
            glUniform4fv(location(i), 1, glm::value_ptr(v[i]));
        }
    }

    GLint location(std::size_t element) const { return uniform.get() + static_cast<GLint>(element); }
};

}  // namespace

void RendererImpl::render(const std::vector<DrawCommand>& commands) {
    for (const DrawCommand& command : commands) {
        render(command);
    }
}

void RendererImpl::render(const std::vector<DrawCommand>& commands, FrameBuffer windowTarget) {
    for (const DrawCommand& command : commands) {
        execute(command, command.frameBuffer.isValid() ? command.frameBuffer : windowTarget);
    }
}

void RendererImpl::render(const DrawCommand& command) {
    execute(command, command.frameBuffer);
}

void RendererImpl::execute(const DrawCommand& command, const FrameBuffer& target) {
    // Before every command, clears included, and never switched off.
    if (depthTest) {
        glEnable(GL_DEPTH_TEST);
    }
    const bool ownTarget = target.isValid();
    glBindFramebuffer(GL_FRAMEBUFFER, ownTarget ? static_cast<GLuint>(target.get()) : 0);
    // Clears too, so that a command of any kind leaves the viewport of the target it leaves bound.
    const std::pair<int, int> size =
        ownTarget ? frameBufferSize(static_cast<unsigned>(target.get())).value_or(std::make_pair(-1, -1))
                  : windowSize();
    // Deliberate no-op: a frame buffer without a colour texture has no size, and the viewport stays.
    if (size.first >= 0) {
        glViewport(0, 0, size.first, size.second);
    }
    // glClear obeys the scissor, so the area limits clears as well as draws.
    const bool scissored = !command.area.isWhole() && size.first >= 0;
    if (scissored) {
        const PixelRect rect = pixelsOf(command.area, size.first, size.second);
        glEnable(GL_SCISSOR_TEST);
        glScissor(rect.x, rect.y, rect.width, rect.height);
    }
    if (command.clear) {
        if (command.clearColor) {
            glClearColor(command.clearColor->r, command.clearColor->g, command.clearColor->b, 1.0f);
        }
        glClear(command.clearDepth ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT);
        if (command.clearColor) {
            glClearColor(clearColor.r, clearColor.g, clearColor.b, 1.0f);
        }
    } else if (command.vertexArray.isValid()) {
        draw(command);
    }
    if (scissored) {
        glDisable(GL_SCISSOR_TEST);
    }
    // A clear, or a command without geometry, leaves its target bound.
    if (ownTarget && !command.clear && command.vertexArray.isValid()) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
}

void RendererImpl::draw(const DrawCommand& command) {
    const bool far = command.depthTest == DepthTest::Far;
    const bool always = command.depthTest == DepthTest::Always;
    if (far) {
        glDepthFunc(GL_LEQUAL);
        glDepthRange(1.0, 1.0);
    } else if (always) {
        glDepthFunc(GL_ALWAYS);
    }
    if (command.cullBackFaces) {
        glEnable(GL_CULL_FACE);
    }
    glDepthMask(command.depthWrite ? GL_TRUE : GL_FALSE);
    for (const auto& [uniform, value] : command.uniforms) {
        setUniformValue(command.program, uniform, value);
    }
    for (const auto& [uniform, value] : command.uniformArrays) {
        setUniformArrayValue(command.program, uniform, value);
    }
    glUseProgram(static_cast<GLuint>(command.program.get()));
    for (GLuint unit = 0; unit < textureUnits; ++unit) {
        const Texture& texture = command.textures[unit];
        if (texture.isValid()) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(texture.getType(), static_cast<GLuint>(texture.get()));
        }
    }

    glBindVertexArray(static_cast<GLuint>(command.vertexArray.get()));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(command.vertexArray.getIndexes()), GL_UNSIGNED_INT,
                   nullptr);
    glBindVertexArray(0);

    for (GLuint unit = 0; unit < textureUnits; ++unit) {
        const Texture& texture = command.textures[unit];
        if (texture.isValid()) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(texture.getType(), 0);
        }
    }
    glUseProgram(0);
    glDepthMask(GL_TRUE);
    if (command.cullBackFaces) {
        glDisable(GL_CULL_FACE);
    }
    if (far || always) {
        glDepthFunc(GL_LESS);
        glDepthRange(0.0, 1.0);
    }
}

std::pair<int, int> RendererImpl::windowSize() const {
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    return {width, height};
}

void RendererImpl::setUniformValue(const ShaderProgram& program, Uniform uniform, const UniformValue& value) {
    if (!uniform.isValid()) {
        return;
    }
    glUseProgram(static_cast<GLuint>(program.get()));
    std::visit(UniformVisitor{program, uniform}, value);
    glUseProgram(0);
}

void RendererImpl::setUniformArrayValue(const ShaderProgram& program, Uniform uniform,
                                        const UniformArrayValue& value) {
    if (!uniform.isValid()) {
        return;
    }
    glUseProgram(static_cast<GLuint>(program.get()));
    std::visit(UniformArrayVisitor{program, uniform}, value);
    glUseProgram(0);
}

}  // namespace rendo
