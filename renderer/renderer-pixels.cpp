// Read-back through pixel-pack buffers of RendererImpl.
#include <GL/glew.h>

#include "error.h"
#include "renderer-impl.h"

namespace rendo {

PixelBuffer RendererImpl::createPixelBuffer(std::size_t size) {
    GLuint name = 0;
    glCreateBuffers(1, &name);
    // Written by the GL, read by us once per frame: the usage that lets the driver keep it in memory that
    // reads back quickly.
    glNamedBufferData(name, static_cast<GLsizeiptr>(size), nullptr, GL_STREAM_READ);
    // As for textures, one pending error code, whichever call raised it, fails this step.
    if (glGetError() != GL_NO_ERROR) {
        glDeleteBuffers(1, &name);
        throw Exception("rendo: cannot create a pixel buffer");
    }
    pixelBuffers.insert(name);
    return PixelBuffer(name);
}

void RendererImpl::deletePixelBuffer(PixelBuffer& buffer) {
    const GLuint name = buffer.get();
    if (buffer.isValid() && pixelBuffers.erase(name) == 1) {
        glDeleteBuffers(1, &name);
    }
    buffer = PixelBuffer();
}

void RendererImpl::readPixels(FrameBuffer frameBuffer, int x, int y, int width, int height,
                              PixelBuffer buffer) {
    // The commands given so far start now: a driver that copies on the CPU (llvmpipe) does so here, and
    // what was drawn since the read frame (the next frame) is drawn meanwhile instead of after it.
    glFlush();
    glBindFramebuffer(GL_READ_FRAMEBUFFER,
                      frameBuffer.isValid() ? static_cast<GLuint>(frameBuffer.get()) : 0);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer.get());
    // With a pack buffer bound the pointer is an offset into it, and the call only queues the copy.
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

void RendererImpl::getPixels(PixelBuffer buffer, std::size_t size, void* data) {
    glGetNamedBufferSubData(buffer.get(), 0, static_cast<GLsizeiptr>(size), data);
}

}  // namespace rendo
