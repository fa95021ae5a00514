// The OpenGL 4.5 implementation of rendo::Renderer.
//
// Construction makes a GL context on a window that was created for OpenGL with the context attributes already
// set (the display does that), loads the entry points with GLEW, installs the debug-message callback and asks
// for a swap interval of 1. It sets no other GL state. The context stays current on the creating thread.
// Destruction frees every vertex array, buffer, shader and program the renderer made (textures, render
// buffers and frame buffers are not tracked), then the context.
#pragma once

#include <SDL.h>

#include <vector>

#include "renderer.h"

namespace rendo {

class RendererImpl : public Renderer {
  public:
    // Throws rendo::Exception when the context cannot be made or GLEW fails to start.
    RendererImpl(SDL_Window* window, bool depthTest);
    ~RendererImpl() override;
    RendererImpl(const RendererImpl&) = delete;
    RendererImpl& operator=(const RendererImpl&) = delete;

    void clear(float r, float g, float b) override;
    void finish() override;

    // The GL debug-output callback: one line "OpenGL Debug: " + message on standard error for every message,
    // whatever its source, type or severity. The GL may call it from a thread of its own.
    static void errorCallback(unsigned source, unsigned type, unsigned id, unsigned severity, int length,
                              const char* message, const void* userParam);

  private:
    void initGlew();

    bool depthTest;
    SDL_GLContext context = nullptr;
    std::vector<unsigned> vertexArrays;
    std::vector<unsigned> buffers;
    std::vector<unsigned> shaders;
    std::vector<unsigned> programs;
};

}  // namespace rendo
