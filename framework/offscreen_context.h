// A GL context without a visible window, for drawing off screen: the tools that make pictures (and later
// videos) of the show, and the tests.
//
// It initialises SDL video, makes a small hidden window with the display's GL attributes (OpenGL 4.5 core
// with the debug flag, double buffer, 24-bit depth) and a rendo::RendererImpl on it with depth testing on.
// SDL's offscreen (EGL) video driver is used unless the environment variable SDL_VIDEODRIVER names another,
// so no display server is needed. It presents nothing and pumps no events: pictures are drawn into frame
// buffers of the caller's (capture::FrameCapture), and the window's size matters only to commands drawn
// into the window itself.
//
// Call order and ownership: make one and keep it while anything draws through its renderer; no
// orvo::Display may exist at the same time, since both own SDL video (each initialises it and shuts it
// down). The context owns the window and the renderer and lends the renderer by getRenderer. Destruction
// releases the renderer (the GL context and the objects the renderer tracks), then the window, then SDL;
// whatever holds handles of that renderer must be done with them first.
//
// Errors: orvo::Exception with the display's messages ("SDL_Init failed" + SDL's text, "Failed to create
// window: " + SDL's text) or the renderer's rendo::Exception, after undoing what was done.
#pragma once

#include <SDL.h>

#include <memory>
#include <utility>

#include "renderer-impl.h"

namespace orvo {

struct OffscreenSettings {
    // Drawable size of the hidden window in pixels: the size at which commands aimed at the window draw.
    int width = 64;
    int height = 64;
};

class OffscreenContext {
  public:
    explicit OffscreenContext(const OffscreenSettings& settings = {});
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    // The renderer, still owned by the context.
    rendo::RendererImpl& getRenderer() { return *renderer; }
    // The drawable size in pixels of the hidden window, as the display reports its own.
    std::pair<int, int> getResolution() const;

  private:
    SDL_Window* window = nullptr;
    std::unique_ptr<rendo::RendererImpl> renderer;
};

}  // namespace orvo
