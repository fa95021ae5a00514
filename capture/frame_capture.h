// Pictures of a sceno::Scene: one frame drawn off screen at the scene's resolution and read back as an
// Image (and written as PNG on request), for the tools that make pictures (and later videos) of the show and
// for the scene tests.
//
// The frame is exactly what Scene::draw renders, the command list of Scene::drawFrame, except that every
// command aimed at the window (its clear and the last post pass) draws into an RGB8 target of the capture's
// own instead (Renderer::render with a window target). Every command draws with the viewport of its own
// target, so the picture does not depend on the size of the window the context lives on, and the window is
// left as it was. As in the frame loop, the renderer's clear colour is set first (Renderer::clear, with the
// capture's target bound so that only that is cleared); the scene's clear commands use it, and it stays the
// renderer's clear colour afterwards.
//
// Call order: make the GL context (orvo::OffscreenContext, or the display) and the scene, built for the
// size wanted; make a FrameCapture of that size (it allocates its target through the renderer); capture as
// many frames as wanted; destroy the capture before the renderer. snapshot does the three for one frame.
// capture returns once the frame is drawn and read back: the read waits for the GL, so no read overlaps the
// drawing of the next frame.
//
// A capture may stand for a window whose scenes render at a scale below 1 (sceno::scaledResolution): the
// scene is then built at the scaled size, and its last pass stretches the picture over the capture's size,
// as it does over the window.
//
// A stream of frames (a video) reads back double-buffered instead: startCapture draws a frame into the
// first of two targets of its own and starts the read of the frame before it (drawn into the other target)
// into one of two pixel buffers, without waiting; finishCapture waits for the oldest frame started and
// gives its picture (starting its read first when no later frame did). So the GL reads frame i while it
// draws frame i + 1; on Mesa's llvmpipe, which copies on the CPU when the read is started, that copy runs
// while the rasterizer's threads draw the next frame. At most capturesInFlight() == 2 frames are started and
// not yet finished; each frame's picture is exactly what capture gives for the same scene and time.
// finishCaptureBottomUp gives the same picture with its rows as the GL reads them, for a consumer that takes
// rows in either order (a video encoder): it spares the drawing thread the flip.
//
// Ownership: the capture borrows the renderer, which must outlive it, and owns its two targets (colour
// texture, depth buffer, frame buffer each) and pixel buffers (deleted through the renderer on destruction);
// the scene is borrowed for the call only; every Image returned belongs to the caller.
//
// Errors: a scene whose resolution differs from the capture size (scaled by the render scale) throws
// std::invalid_argument; a third
// startCapture before a finishCapture, or a finishCapture with nothing started, throws std::logic_error; an
// unwritable PNG path throws std::runtime_error after the frame was drawn; scene errors (a missing object)
// propagate before anything is drawn.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "renderer.h"
#include "rgba_image.h"
#include "sceno.h"

namespace capture {

struct SnapshotSettings {
    // Draw time in seconds, handed to the scene's background and materials.
    double time = 0.0;
    // The frame loop's clear colour.
    std::array<float, 3> clearColor{sceno::clearLevel, sceno::clearLevel, sceno::clearLevel};
    // When not empty, the picture is also written there as PNG.
    std::string pngPath;
};

class FrameCapture {
  public:
    // size is (width, height) in pixels; the scenes drawn are built for size scaled by renderScale.
    FrameCapture(rendo::Renderer& renderer, std::pair<int, int> size, double renderScale = 1.0);
    ~FrameCapture();
    FrameCapture(const FrameCapture&) = delete;
    FrameCapture& operator=(const FrameCapture&) = delete;

    // Draws one frame of scene (set up for this capture's size) and reads it back, top row first.
    Image capture(sceno::Scene& scene, const SnapshotSettings& settings = {});
    // Draws a frame's command list (Scene::drawFrame of a scene set up for this capture) into the target,
    // with the clear colour set first, and reads nothing back: for callers that time frames or read later.
    void draw(const std::vector<rendo::DrawCommand>& commands, const std::array<float, 3>& clearColor);
    // The target that stands for the window (for capture and draw; the stream uses it too, for every other
    // frame); it lives as long as the capture.
    rendo::FrameBuffer getFrameBuffer() const { return targets[0].frameBuffer; }

    // Draws one frame of scene (null: a frame without a scene, the clear colour only) and starts its
    // read-back; returns without waiting for either. settings.pngPath is not used here.
    void startCapture(sceno::Scene* scene, const SnapshotSettings& settings);
    // The picture of the oldest frame started and not yet finished, top row first, made in the storage of
    // `recycled` (a picture done with) when one is given.
    Image finishCapture(Image recycled = {});
    // The same picture as finishCapture, bottom row first, made in the storage of `recycled`.
    BottomUpImage finishCaptureBottomUp(BottomUpImage recycled = {});
    static constexpr int maximumInFlight = 2;
    int capturesInFlight() const { return inFlight; }

  private:
    struct Target {
        rendo::Texture color;
        rendo::RenderBuffer depth;
        rendo::FrameBuffer frameBuffer;
    };

    void checkSize(const sceno::Scene& scene) const;
    void drawInto(rendo::FrameBuffer target, const std::vector<rendo::DrawCommand>& commands,
                  const std::array<float, 3>& clearColor);
    // Starts the read of the oldest frame whose read has not started.
    void startRead();

    rendo::Renderer& renderer;
    std::pair<int, int> size;
    std::pair<int, int> sceneSize;
    // Frame n is drawn into targets[n % 2] and read into pixelBuffers[n % 2].
    std::array<Target, maximumInFlight> targets;
    std::array<rendo::PixelBuffer, maximumInFlight> pixelBuffers;
    long long started = 0;
    long long readsStarted = 0;
    int inFlight = 0;
    BottomUpImage bottomUp;  // finishCapture's read-back, kept to spare an allocation a frame
};

// One frame of scene at its own resolution, through a FrameCapture made and destroyed for it.
Image snapshot(rendo::Renderer& renderer, sceno::Scene& scene, const SnapshotSettings& settings = {});

}  // namespace capture
