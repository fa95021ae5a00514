#include "frame_capture.h"

#include <stdexcept>
#include <vector>

namespace capture {

namespace {

std::string sizeText(std::pair<int, int> size) {
    return std::to_string(size.first) + "x" + std::to_string(size.second);
}

}  // namespace

FrameCapture::FrameCapture(rendo::Renderer& renderer, std::pair<int, int> size, double renderScale)
    : renderer(renderer), size(size), sceneSize(sceno::scaledResolution(size, renderScale)) {
    colorTexture = renderer.createTexture2d(rendo::TextureFormat::RGB8, size.first, size.second);
    depthBuffer = renderer.createRenderBuffer2d(size.first, size.second);
    frameBuffer = renderer.createFrameBuffer();
    renderer.framebufferTexture(frameBuffer, colorTexture);
    renderer.framebufferRenderbuffer(frameBuffer, depthBuffer);
}

FrameCapture::~FrameCapture() {
    renderer.deleteFrameBuffer(frameBuffer);
    renderer.deleteRenderBuffer(depthBuffer);
    renderer.deleteTexture(colorTexture);
}

Image FrameCapture::capture(sceno::Scene& scene, const SnapshotSettings& settings) {
    if (scene.getResolution() != sceneSize) {
        throw std::invalid_argument("snapshot: the scene is set up for " + sizeText(scene.getResolution()) +
                                    ", the capture for " + sizeText(sceneSize));
    }
    draw(scene.drawFrame(settings.time), settings.clearColor);

    Image image = getImage(renderer, frameBuffer, 0, 0, size.first, size.second);
    if (!settings.pngPath.empty() && !writePng(image, settings.pngPath)) {
        throw std::runtime_error("snapshot: cannot write " + settings.pngPath);
    }
    return image;
}

void FrameCapture::draw(const std::vector<rendo::DrawCommand>& commands,
                        const std::array<float, 3>& clearColor) {
    // Renderer::clear clears whatever is bound as well as setting the colour: a command without geometry
    // binds this capture's target first (and leaves it bound), so the window keeps its picture.
    rendo::DrawCommand bindTarget;
    bindTarget.frameBuffer = frameBuffer;
    renderer.render({bindTarget});
    renderer.clear(clearColor[0], clearColor[1], clearColor[2]);
    renderer.render(commands, frameBuffer);
}

Image snapshot(rendo::Renderer& renderer, sceno::Scene& scene, const SnapshotSettings& settings) {
    FrameCapture capture(renderer, scene.getResolution());
    return capture.capture(scene, settings);
}

}  // namespace capture
