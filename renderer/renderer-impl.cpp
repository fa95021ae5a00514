#include "renderer-impl.h"

#include <GL/glew.h>

#include <cstdio>
#include <string>

#include "error.h"

namespace rendo {

RendererImpl::RendererImpl(SDL_Window* window, bool depthTest) : window(window), depthTest(depthTest) {
    context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        throw Exception(std::string("rendo: failed to create gl context: ") + SDL_GetError());
    }
    try {
        initGlew();
    } catch (...) {
        // No destructor runs for a half-built renderer, so the context is released here.
        SDL_GL_DeleteContext(context);
        throw;
    }
    glDebugMessageCallback(reinterpret_cast<GLDEBUGPROC>(&RendererImpl::errorCallback), nullptr);
    SDL_GL_SetSwapInterval(1);
}

RendererImpl::~RendererImpl() {
    for (const auto& [vertexArray, buffers] : vertexArrays) {
        glDeleteVertexArrays(1, &vertexArray);
        glDeleteBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
    }
    for (unsigned buffer : pixelBuffers) {
        glDeleteBuffers(1, &buffer);
    }
    for (unsigned shader : shaders) {
        glDeleteShader(shader);
    }
    for (unsigned program : programs) {
        glDeleteProgram(program);
    }
    SDL_GL_DeleteContext(context);
}

LiveObjects RendererImpl::getLiveObjects() const {
    LiveObjects live;
    live.shaders = shaders.size();
    live.programs = programs.size();
    live.vertexArrays = vertexArrays.size();
    for (const auto& entry : vertexArrays) {
        live.buffers += entry.second.size();
    }
    live.textures = textures.size();
    live.renderBuffers = renderBuffers.size();
    live.frameBuffers = frameBuffers.size();
    live.pixelBuffers = pixelBuffers.size();
    return live;
}

void RendererImpl::initGlew() {
    glewExperimental = GL_TRUE;
    const GLenum result = glewInit();
    // GLEW_ERROR_NO_GLX_DISPLAY is what a context made through EGL gives; the entry points still load.
    if (result != GLEW_OK && result != GLEW_ERROR_NO_GLX_DISPLAY) {
        throw Exception(std::string("rendo: glewInit failed: ") +
                        reinterpret_cast<const char*>(glewGetErrorString(result)));
    }
    // glewInit queries extensions the old way, which a core context answers with GL_INVALID_ENUM.
    while (glGetError() == GL_INVALID_ENUM) {
    }
    if (glGetError() != GL_NO_ERROR) {
        throw Exception("rendo: GLEW initialization failed");
    }
}

void RendererImpl::clear(float r, float g, float b) {
    clearColor = glm::vec3(r, g, b);
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void RendererImpl::finish() {
    glFinish();
}

void RendererImpl::errorCallback(unsigned, unsigned, unsigned, unsigned, int, const char* message,
                                 const void*) {
    // One write per message, so that lines from a driver thread never interleave mid-line.
    std::string line = std::string("OpenGL Debug: ") + message + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace rendo
