/*
 * Draws one frame of a scene into an off-screen frame buffer and reads it back as an Image. The
 * constructor attaches a colour texture and a depth buffer to a frame buffer; capture points the
 * scene's draw commands at it, renders, reads the pixels and, when a path is set, writes a PNG.
 * All of it needs a current OpenGL context.
 */
#include "snapshot.h"

#include <GL/glew.h>

#include <stdexcept>

namespace testsupport {

namespace {

std::string sizeText(std::pair<int, int> size) {
    return std::to_string(size.first) + "x" + std::to_string(size.second);
}

}  // namespace

FrameCapture::FrameCapture(rendo::Renderer& renderer, std::pair<int, int> size)
    : renderer(renderer), size(size) {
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
    if (scene.getResolution() != size) {
        throw std::invalid_argument("snapshot: the scene is set up for " + sizeText(scene.getResolution()) +
                                    ", the capture for " + sizeText(size));
    }
    std::vector<rendo::DrawCommand> commands = scene.drawFrame(settings.time);
    // Only commands without a valid frame buffer are redirected; one that already names a target
    // keeps it.
    for (auto& command : commands) {
        if (!command.frameBuffer.isValid()) {
            command.frameBuffer = frameBuffer;
        }
    }

    // glViewport changes the whole context, so the caller's viewport is kept here and put back
    // after the read.
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glViewport(0, 0, size.first, size.second);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(frameBuffer.get()));
    renderer.clear(settings.clearColor[0], settings.clearColor[1], settings.clearColor[2]);
    renderer.render(commands);

    // The commands may have several targets, so the read binding is set again before the pixels
    // are fetched.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(frameBuffer.get()));
    Image image = readFrameBuffer(0, 0, size.first, size.second);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);

    if (!settings.pngPath.empty() && !writePng(image, settings.pngPath)) {
        throw std::runtime_error("snapshot: cannot write " + settings.pngPath);
    }
    return image;
}

Image snapshot(rendo::Renderer& renderer, sceno::Scene& scene, const SnapshotSettings& settings) {
    // Taking the size from the scene makes the size check in capture hold.
    FrameCapture capture(renderer, scene.getResolution());
    return capture.capture(scene, settings);
}

}  // namespace testsupport
