/*
 * Two ways to get a frame's pixels share one pair of targets. The direct path draws into
 * targets[0] and reads it back at once. The stream path numbers its frames with started and
 * readsStarted, and a frame's number modulo 2 picks both its target and its pixel buffer. Starting
 * a frame draws it and then begins the read of the one before; finishing takes the oldest
 * unfinished frame, whose number is started - inFlight. Both paths go through drawInto, which puts
 * the target in the window's place.
 */
#include "frame_capture.h"

#include <stdexcept>
#include <vector>

namespace capture {

namespace {

std::string sizeText(std::pair<int, int> size) {
    return std::to_string(size.first) + "x" + std::to_string(size.second);
}

}  // namespace

// Two sizes are kept: targets and pixel buffers have the full size, while sceneSize is the scaled
// one that checkSize holds scenes to.
FrameCapture::FrameCapture(rendo::Renderer& renderer, std::pair<int, int> size, double renderScale)
    : renderer(renderer), size(size), sceneSize(sceno::scaledResolution(size, renderScale)) {
    for (Target& target : targets) {
        target.color = renderer.createTexture2d(rendo::TextureFormat::RGB8, size.first, size.second);
        target.depth = renderer.createRenderBuffer2d(size.first, size.second);
        target.frameBuffer = renderer.createFrameBuffer();
        renderer.framebufferTexture(target.frameBuffer, target.color);
        renderer.framebufferRenderbuffer(target.frameBuffer, target.depth);
    }
    // The cast comes first so that the product is computed in std::size_t and not in int. A
    // 1920x1080 capture needs 8,294,400 bytes for each buffer: the read-back has four bytes a
    // pixel although the target is RGB8.
    const std::size_t bytes = static_cast<std::size_t>(size.first) * size.second * 4;
    for (rendo::PixelBuffer& buffer : pixelBuffers) {
        buffer = renderer.createPixelBuffer(bytes);
    }
}

FrameCapture::~FrameCapture() {
    for (rendo::PixelBuffer& buffer : pixelBuffers) {
        renderer.deletePixelBuffer(buffer);
    }
    for (Target& target : targets) {
        renderer.deleteFrameBuffer(target.frameBuffer);
        renderer.deleteRenderBuffer(target.depth);
        renderer.deleteTexture(target.color);
    }
}

// Compares with sceneSize, not size, so a scene built at full size is refused by a capture with a
// smaller render scale.
void FrameCapture::checkSize(const sceno::Scene& scene) const {
    if (scene.getResolution() != sceneSize) {
        throw std::invalid_argument("snapshot: the scene is set up for " + sizeText(scene.getResolution()) +
                                    ", the capture for " + sizeText(sceneSize));
    }
}

void FrameCapture::draw(const std::vector<rendo::DrawCommand>& commands,
                        const std::array<float, 3>& clearColor) {
    drawInto(targets[0].frameBuffer, commands, clearColor);
}

void FrameCapture::drawInto(rendo::FrameBuffer frameBuffer, const std::vector<rendo::DrawCommand>& commands,
                            const std::array<float, 3>& clearColor) {
    // Renderer::clear clears whatever is bound as well as setting the colour: a command without geometry
    // binds this capture's target first (and leaves it bound), so the window keeps its picture.
    rendo::DrawCommand bindTarget;
    bindTarget.frameBuffer = frameBuffer;
    renderer.render({bindTarget});
    renderer.clear(clearColor[0], clearColor[1], clearColor[2]);
    renderer.render(commands, frameBuffer);
}

// Uses targets[0], which also holds the even-numbered stream frames until their read starts, so
// call this only when no such frame is waiting for its read.
Image FrameCapture::capture(sceno::Scene& scene, const SnapshotSettings& settings) {
    checkSize(scene);
    draw(scene.drawFrame(settings.time), settings.clearColor);
    Image image = getImage(renderer, targets[0].frameBuffer, 0, 0, size.first, size.second);
    if (!settings.pngPath.empty()) {
        writePng(image, settings.pngPath);
    }
    return image;
}

void FrameCapture::startCapture(sceno::Scene* scene, const SnapshotSettings& settings) {
    // Two unfinished frames have neighbouring numbers and so different slots; a third would share
    // its slot with the oldest.
    if (inFlight == maximumInFlight) {
        throw std::logic_error("frame capture: both read-backs are still in flight");
    }
    if (scene != nullptr) {
        checkSize(*scene);
    }
    // The counters move only after the drawing, so a scene error leaves the stream's numbering as
    // it was. A null scene gives an empty command list, and the clear in drawInto is then the
    // whole picture.
    drawInto(targets[started % maximumInFlight].frameBuffer,
             scene != nullptr ? scene->drawFrame(settings.time) : std::vector<rendo::DrawCommand>{},
             settings.clearColor);
    ++started;
    // After frame 0, started is 1 and 0 < 0 is false, so nothing is read. After frame 1, started
    // is 2 and 0 < 1 starts the read of frame 0 from targets[0].
    ++inFlight;
    // The frame before is read only now, from its own target: the GL draws this one meanwhile.
    if (readsStarted < started - 1) {
        startRead();
    }
}

void FrameCapture::startRead() {
    const int slot = static_cast<int>(readsStarted % maximumInFlight);
    renderer.readPixels(targets[slot].frameBuffer, 0, 0, size.first, size.second, pixelBuffers[slot]);
    ++readsStarted;
}

BottomUpImage FrameCapture::finishCaptureBottomUp(BottomUpImage recycled) {
    if (inFlight == 0) {
        throw std::logic_error("frame capture: no frame was started");
    }
    // With started 2 and inFlight 2 the oldest is frame 0, already being read. When starts and
    // finishes alternate one by one, the oldest equals readsStarted and its read begins here.
    const long long oldest = started - inFlight;
    // The last frame of a stream has no next frame to give its read.
    if (readsStarted == oldest) {
        startRead();
    }
    BottomUpImage image = std::move(recycled);
    image.width = size.first;
    image.height = size.second;
    image.rgba.resize(static_cast<std::size_t>(size.first) * size.second * 4);
    renderer.getPixels(pixelBuffers[oldest % maximumInFlight], image.rgba.size(), image.rgba.data());
    --inFlight;
    return image;
}

// The member's storage is moved in as the recycled picture and assigned back, so one buffer serves
// each call for the flip.
Image FrameCapture::finishCapture(Image recycled) {
    bottomUp = finishCaptureBottomUp(std::move(bottomUp));
    return imageFromBottomUp(size.first, size.second, bottomUp.rgba, std::move(recycled));
}

Image snapshot(rendo::Renderer& renderer, sceno::Scene& scene, const SnapshotSettings& settings) {
    FrameCapture capture(renderer, scene.getResolution());
    return capture.capture(scene, settings);
}

}  // namespace capture
