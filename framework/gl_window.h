// The steps that every window the program draws in shares, whether the display's or the off-screen
// context's: its GL attributes, the renderer made on it, and its drawable size.
//
// Free functions on SDL state that the caller owns; they keep nothing. Call order: SDL_Init, then
// setContextAttributes, then the window is created, then createRenderer on it.
#pragma once

#include <SDL.h>

#include <memory>
#include <utility>

#include "renderer-impl.h"

namespace orvo {

// OpenGL 4.5 core with the debug flag (the renderer's debug callback hears the driver through it), double
// buffering when asked, 24-bit depth. SDL's results are ignored.
void setContextAttributes(bool doubleBuffer);

// The renderer on window, which then must outlive it. When the renderer cannot be made, the window is
// destroyed and SDL shut down before the rendo::Exception leaves: no destructor runs for a half-made owner.
std::unique_ptr<rendo::RendererImpl> createRenderer(SDL_Window* window, bool depthTest);

// The drawable size of window in pixels now (width, height).
std::pair<int, int> getDrawableSize(SDL_Window* window);

}  // namespace orvo
