// A real OpenGL 4.5 core debug context for GL tests, made once per test process on a small hidden window.
//
// It uses SDL's offscreen (EGL) video driver unless SDL_VIDEODRIVER is already set, so GL tests need no X
// display. The window has the attributes the display asks for (core 4.5, debug flag, double buffer, 24-bit
// depth) and the renderer is a rendo::RendererImpl with depth testing on. Lives until the process exits.
#pragma once

#include <SDL.h>

#include "renderer-impl.h"

namespace testsupport {

class GLContext {
  public:
    static constexpr int width = 64;
    static constexpr int height = 64;

    // The one context of this process, made on first use.
    static GLContext& get();

    SDL_Window* window() const { return sdlWindow; }
    rendo::RendererImpl& renderer() { return *impl; }

  private:
    GLContext();
    SDL_Window* sdlWindow = nullptr;
    rendo::RendererImpl* impl = nullptr;
};

// Sets the window attributes of a GL 4.5 core debug context with double buffer and 24-bit depth, as the
// display does; call after SDL_Init and before creating a window.
void setContextAttributes();

}  // namespace testsupport
