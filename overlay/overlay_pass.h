// Lays the edit overlay (a TextCanvas) over the scene's finished picture in the window: the last draw of an
// edit-mode frame. Exports never use it, so the overlay never appears in a picture or a video of the show.
//
// The scene is drawn first into an off-screen target of the window's size (overlay::SceneTarget, through
// Renderer::render with it as the window target); its colour texture is the finished, display-encoded
// output of the scene's post chain. composite gives one full-screen command into the window that writes
// overlay.rgb * a + scene.rgb * (1 - a), with a the overlay's alpha and no change of gamma, so where the
// overlay is transparent the window shows the scene picture to the level. Both pictures are read texel by
// texel (texelFetch, no filtering), each stretched over the window's viewport by nearest texel when its size
// differs; the canvas's top row is the window's top row.
//
// Call order: make the pass once the renderer exists; each frame, upload(canvas) (it sends the pixels only
// when the canvas changed since the last upload), then render a list holding a clear of the window followed
// by composite(scene picture). The command draws at depth 0 with depth writes off; the clear is what makes it
// pass the depth test whatever the window's depth buffer held. Until the first upload the overlay is fully
// transparent.
//
// Ownership: the pass borrows the renderer, which must outlive it, and owns its program (and shaders), its
// full-screen triangle and the overlay texture, deleted through the renderer on destruction; the command
// composite returns names them, so it is good only while the pass lives. The scene picture is borrowed.
//
// Errors: the renderer's, from construction (a shader that does not build) and from upload.
#pragma once

#include <cstdint>

#include "renderer.h"
#include "text_canvas.h"

namespace overlay {

class OverlayPass {
  public:
    explicit OverlayPass(rendo::Renderer& renderer);
    ~OverlayPass();
    OverlayPass(const OverlayPass&) = delete;
    OverlayPass& operator=(const OverlayPass&) = delete;

    // Sends the canvas's pixels to the overlay texture unless this canvas, at this revision, was the last
    // one sent; returns whether it sent them. An empty canvas is sent as one transparent pixel.
    bool upload(const TextCanvas& canvas);
    // The one full-screen draw into the window (an invalid frame buffer) of the overlay over scenePicture.
    rendo::DrawCommand composite(rendo::Texture scenePicture) const;

  private:
    rendo::Renderer& renderer;
    rendo::Shader vertexShader;
    rendo::Shader fragmentShader;
    rendo::ShaderProgram program;
    rendo::VertexArray triangle;
    rendo::Texture overlayTexture;
    const TextCanvas* lastCanvas = nullptr;
    std::uint64_t lastRevision = 0;
};

}  // namespace overlay
