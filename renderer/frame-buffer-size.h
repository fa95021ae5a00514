// The size of a frame buffer as the GL knows it: that of its colour attachment. Inside the renderer only;
// needs the renderer's GL context current.
#pragma once

#include <optional>
#include <utility>

namespace rendo {

// (width, height) of level 0 of the texture attached as colour attachment 0 of the frame buffer named
// frameBuffer (not 0, the window), or nothing when no texture is attached there (framebufferTexture is the
// only way a colour attachment gets there, always level 0 of a 2D texture). State look-ups: they wait for
// no drawing.
std::optional<std::pair<int, int>> frameBufferSize(unsigned frameBuffer);

}  // namespace rendo
