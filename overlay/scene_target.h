// The off-screen target an edit-mode frame draws its scene into, so that overlay::OverlayPass can lay the
// overlay over the finished picture: an RGB8 colour texture with a 24-bit depth buffer, like the frame
// capture's, at the window's size.
//
// Call order: make it at the window's size once the renderer exists; each frame, resize it to the window's
// size (nothing happens when the size is unchanged), render the scene's frame with getFrameBuffer() as the
// window target (Renderer::render(commands, windowTarget)), then composite getPicture() into the window.
//
// Ownership: it borrows the renderer, which must outlive it, and owns its texture, depth buffer and frame
// buffer, deleted through the renderer on destruction and on a resize that remakes them: handles taken from
// it before a resize name dead objects afterwards.
//
// Errors: the renderer's, when the GL refuses the size (rendo::Exception "rendo: texture allocation
// failed", ...).
#pragma once

#include <utility>

#include "renderer.h"

namespace overlay {

class SceneTarget {
  public:
    SceneTarget(rendo::Renderer& renderer, std::pair<int, int> size);
    ~SceneTarget();
    SceneTarget(const SceneTarget&) = delete;
    SceneTarget& operator=(const SceneTarget&) = delete;

    // Remakes the target at size when that differs from its own; its contents are then undefined.
    void resize(std::pair<int, int> size);

    std::pair<int, int> getSize() const { return size; }
    rendo::FrameBuffer getFrameBuffer() const { return frameBuffer; }
    // The colour texture the scene's picture is drawn into.
    rendo::Texture getPicture() const { return picture; }

  private:
    void create();
    void destroy();

    rendo::Renderer& renderer;
    std::pair<int, int> size;
    rendo::Texture picture;
    rendo::RenderBuffer depth;
    rendo::FrameBuffer frameBuffer;
};

}  // namespace overlay
