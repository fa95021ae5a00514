// The one OpenGL context of a GL test process: an orvo::OffscreenContext with a 64x64 hidden window (SDL's
// offscreen EGL driver unless SDL_VIDEODRIVER says otherwise, so GL tests need no X display), made on first
// use and kept until the process exits.
#pragma once

#include "offscreen_context.h"
#include "renderer-impl.h"

namespace testsupport {

class GLContext {
  public:
    static constexpr int width = 64;
    static constexpr int height = 64;

    // The one context of this process, made on first use.
    static GLContext& get();

    rendo::RendererImpl& renderer() { return context.getRenderer(); }

  private:
    GLContext() = default;
    orvo::OffscreenContext context{{width, height}};
};

}  // namespace testsupport
