// Pictures of a sceno::Scene: one frame drawn off screen at the scene's resolution and read back as an Image
// (and written as PNG on request), for the scene tests and for tools that make pictures or videos.
//
// The frame is exactly what Scene::draw renders, except that every command aimed at the window (its clear and
// the last post pass) is sent to an RGB8 target of the frame's size instead, so the picture does not depend
// on the size of the window the context lives on. The GL viewport is set to that size for the frame and
// restored afterwards: the renderer never sets one, and the player relies on the window's viewport matching
// the scene's resolution. As in the frame loop, the renderer's clear colour is set first; the scene's clear
// commands use it. Call order: make a FrameCapture once (it allocates its target through the renderer, which
// needs a current GL context), capture as many frames as wanted, destroy it (it deletes its target). snapshot
// does all three for one frame. Errors: a scene whose resolution differs from the capture size throws
// std::invalid_argument; an unwritable PNG path throws std::runtime_error; scene errors (a missing object)
// propagate before anything is drawn.
#pragma once

#include <array>
#include <string>
#include <utility>

#include "image.h"
#include "renderer.h"
#include "sceno.h"

namespace testsupport {

struct SnapshotSettings {
    // Draw time in seconds, handed to the scene's background and materials.
    double time = 0.0;
    // The frame loop's clear colour.
    std::array<float, 3> clearColor{0.01f, 0.01f, 0.01f};
    // When not empty, the picture is also written there as PNG.
    std::string pngPath;
};

class FrameCapture {
  public:
    FrameCapture(rendo::Renderer& renderer, std::pair<int, int> size);
    ~FrameCapture();
    FrameCapture(const FrameCapture&) = delete;
    FrameCapture& operator=(const FrameCapture&) = delete;

    // Draws one frame of scene (set up for this capture's size) and reads it back, top row first.
    Image capture(sceno::Scene& scene, const SnapshotSettings& settings = {});

  private:
    rendo::Renderer& renderer;
    std::pair<int, int> size;
    rendo::Texture colorTexture;
    rendo::RenderBuffer depthBuffer;
    rendo::FrameBuffer frameBuffer;
};

// One frame of scene at its own resolution.
Image snapshot(rendo::Renderer& renderer, sceno::Scene& scene, const SnapshotSettings& settings = {});

}  // namespace testsupport
