/*
 * Keeps a colour texture, a depth buffer and the frame buffer joining them as one set, made and
 * deleted together at the stored size.
 */
#include "scene_target.h"

namespace overlay {

SceneTarget::SceneTarget(rendo::Renderer& renderer, std::pair<int, int> size)
    : renderer(renderer), size(size) {
    create();
}

SceneTarget::~SceneTarget() {
    destroy();
}

void SceneTarget::resize(std::pair<int, int> newSize) {
    if (newSize == size) {
        return;
    }
    destroy();
    // create reads the stored size, so it changes after the old set is deleted and before the new
    // one is made.
    size = newSize;
    create();
}

void SceneTarget::create() {
    picture = renderer.createTexture2d(rendo::TextureFormat::RGB8, size.first, size.second);
    depth = renderer.createRenderBuffer2d(size.first, size.second);
    frameBuffer = renderer.createFrameBuffer();
    renderer.framebufferTexture(frameBuffer, picture);
    renderer.framebufferRenderbuffer(frameBuffer, depth);
}

void SceneTarget::destroy() {
    renderer.deleteFrameBuffer(frameBuffer);
    renderer.deleteRenderBuffer(depth);
    renderer.deleteTexture(picture);
}

}  // namespace overlay
