// Textures, render buffers and frame buffers of RendererImpl.
#include <GL/glew.h>

#include "error.h"
#include "renderer-impl.h"

namespace rendo {

namespace {

// Reads one GL error code, whichever call raised it (an error left pending earlier counts too), and turns it
// into the failure of the step that just ran.
void check(const char* message) {
    if (glGetError() != GL_NO_ERROR) {
        throw Exception(message);
    }
}

void setFilterAndWrap(GLenum target, GLint wrap) {
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
    if (target == GL_TEXTURE_CUBE_MAP) {
        glTexParameteri(target, GL_TEXTURE_WRAP_R, wrap);
    }
}

// A new texture of target, bound on unit 0, with linear filtering and edges clamped; the checked start that
// every texture the renderer allocates itself shares.
GLuint newClampedTexture(GLenum target) {
    GLuint name = 0;
    glActiveTexture(GL_TEXTURE0);
    glGenTextures(1, &name);
    glBindTexture(target, name);
    check("rendo: texture binding failed");
    setFilterAndWrap(target, GL_CLAMP_TO_EDGE);
    check("rendo: failed to set texture parameters");
    return name;
}

void requireValid(const Texture& texture) {
    if (!texture.isValid()) {
        throw Exception("rendo: texture is not valid");
    }
}

void bindForUpload(const Texture& texture) {
    requireValid(texture);
    glBindTexture(texture.getType(), static_cast<GLuint>(texture.get()));
    check("rendo: texture binding failed");
}

GLsizei dxt1Size(int width, int height) {
    return static_cast<GLsizei>(dxt1ImageSize(width, height));
}

}  // namespace

Texture RendererImpl::loadTextureDXT(int width, int height, const void* data) {
    GLuint name = 0;
    glGenTextures(1, &name);
    textures.insert(name);
    glBindTexture(GL_TEXTURE_2D, name);
    setFilterAndWrap(GL_TEXTURE_2D, GL_REPEAT);
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, width, height, 0,
                           dxt1Size(width, height), data);
    Error::CheckGLError("glCompressedTexImage2D");
    return Texture(static_cast<int>(name), GL_TEXTURE_2D);
}

Texture RendererImpl::createTexture2d(TextureFormat format, int width, int height) {
    const auto internalFormat = static_cast<GLint>(toGLFormat(format));
    const GLuint name = newClampedTexture(GL_TEXTURE_2D);
    textures.insert(name);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    check("rendo: texture allocation failed");
    glBindTexture(GL_TEXTURE_2D, 0);
    return Texture(static_cast<int>(name), GL_TEXTURE_2D);
}

Texture RendererImpl::createTexture1d(int size) {
    const GLuint name = newClampedTexture(GL_TEXTURE_1D);
    textures.insert(name);
    glTexImage1D(GL_TEXTURE_1D, 0, GL_R32F, size, 0, GL_RED, GL_FLOAT, nullptr);
    check("rendo: texture allocation failed");
    glBindTexture(GL_TEXTURE_1D, 0);
    return Texture(static_cast<int>(name), GL_TEXTURE_1D);
}

Texture RendererImpl::createCubemap() {
    const GLuint name = newClampedTexture(GL_TEXTURE_CUBE_MAP);
    textures.insert(name);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    return Texture(static_cast<int>(name), GL_TEXTURE_CUBE_MAP);
}

// The uploads name the texture's own target rather than a fixed one: with a fixed GL_TEXTURE_2D, a 1D or cube
// map texture passed here would leave the upload to land in whatever texture happens to be bound to
// GL_TEXTURE_2D on the active unit. With its own target the GL rejects the mismatch and the upload fails.
void RendererImpl::uploadTexture2d(Texture& texture, int width, int height, const void* data) {
    bindForUpload(texture);
    glTexImage2D(texture.getType(), 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, data);
    check("rendo: texture upload failed");
    glBindTexture(texture.getType(), 0);
}

void RendererImpl::uploadTexture2dRGBA(Texture& texture, int width, int height, const void* data) {
    bindForUpload(texture);
    // Rows of four bytes a pixel are always a multiple of the default unpack alignment (4): no padding.
    glTexImage2D(texture.getType(), 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
    check("rendo: texture upload failed");
    glBindTexture(texture.getType(), 0);
}

void RendererImpl::uploadTexture1d(Texture& texture, int size, const void* data) {
    bindForUpload(texture);
    glTexImage1D(texture.getType(), 0, GL_R32F, size, 0, GL_RED, GL_FLOAT, data);
    check("rendo: texture upload failed");
    glBindTexture(texture.getType(), 0);
}

void RendererImpl::uploadCubemap(Texture& texture, int width, int height, const void** faces) {
    requireValid(texture);
    if (texture.getType() != GL_TEXTURE_CUBE_MAP) {
        throw Exception("rendo: not a cube map!");
    }
    bindForUpload(texture);
    for (GLenum face = 0; face < 6; ++face) {
        glCompressedTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_COMPRESSED_RGB_S3TC_DXT1_EXT,
                               width, height, 0, dxt1Size(width, height), faces[face]);
        check("rendo: texture upload failed");
    }
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
}

RenderBuffer RendererImpl::createRenderBuffer2d(int width, int height) {
    GLuint name = 0;
    glGenRenderbuffers(1, &name);
    renderBuffers.insert(name);
    glBindRenderbuffer(GL_RENDERBUFFER, name);
    check("rendo: failed to bind renderbuffer");
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    check("rendo: failed to allocate renderbuffer");
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return RenderBuffer(static_cast<int>(name));
}

FrameBuffer RendererImpl::createFrameBuffer() {
    GLuint name = 0;
    glGenFramebuffers(1, &name);
    frameBuffers.insert(name);
    return FrameBuffer(static_cast<int>(name));
}

void RendererImpl::framebufferTexture(FrameBuffer frameBuffer, Texture texture) {
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(frameBuffer.get()));
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           static_cast<GLuint>(texture.get()), 0);
    check("rendo: failed to bind framebuffer texture");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void RendererImpl::framebufferRenderbuffer(FrameBuffer frameBuffer, RenderBuffer renderBuffer) {
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(frameBuffer.get()));
    // An invalid handle detaches: render buffer 0.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                              renderBuffer.isValid() ? static_cast<GLuint>(renderBuffer.get()) : 0);
    check("rendo: failed to bind framebuffer renderbuffer");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void RendererImpl::getPixels(FrameBuffer frameBuffer, int x, int y, int width, int height, void* data) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER,
                      frameBuffer.isValid() ? static_cast<GLuint>(frameBuffer.get()) : 0);
    // Four bytes a pixel keep every row a multiple of the default pack alignment (4), so rows come unpadded.
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, data);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

void RendererImpl::deleteTexture(Texture& texture) {
    const auto name = static_cast<GLuint>(texture.get());
    if (texture.isValid() && textures.erase(name) == 1) {
        glDeleteTextures(1, &name);
    }
    texture = Texture();
}

void RendererImpl::deleteRenderBuffer(RenderBuffer& renderBuffer) {
    const auto name = static_cast<GLuint>(renderBuffer.get());
    if (renderBuffer.isValid() && renderBuffers.erase(name) == 1) {
        glDeleteRenderbuffers(1, &name);
    }
    renderBuffer = RenderBuffer();
}

void RendererImpl::deleteFrameBuffer(FrameBuffer& frameBuffer) {
    const auto name = static_cast<GLuint>(frameBuffer.get());
    if (frameBuffer.isValid() && frameBuffers.erase(name) == 1) {
        glDeleteFramebuffers(1, &name);
    }
    frameBuffer = FrameBuffer();
}

}  // namespace rendo
