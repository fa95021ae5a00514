/*
 * Finds a frame buffer's size by asking the GL about the texture behind its first colour
 * attachment.
 */
#include "frame-buffer-size.h"

#include <GL/glew.h>

namespace rendo {

std::optional<std::pair<int, int>> frameBufferSize(unsigned frameBuffer) {
    GLint attachedType = GL_NONE;
    glGetNamedFramebufferAttachmentParameteriv(frameBuffer, GL_COLOR_ATTACHMENT0,
                                               GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &attachedType);
    // The type is checked before the name is used: a renderbuffer's name or the name 0 would be no
    // texture for the level queries below.
    if (attachedType != GL_TEXTURE) {
        return std::nullopt;
    }
    GLint texture = 0;
    glGetNamedFramebufferAttachmentParameteriv(frameBuffer, GL_COLOR_ATTACHMENT0,
                                               GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &texture);
    GLint width = 0;
    GLint height = 0;
    glGetTextureLevelParameteriv(static_cast<GLuint>(texture), 0, GL_TEXTURE_WIDTH, &width);
    glGetTextureLevelParameteriv(static_cast<GLuint>(texture), 0, GL_TEXTURE_HEIGHT, &height);
    return std::make_pair(width, height);
}

}  // namespace rendo
