/*
 * Takes one pending GL error and throws it as readable text.
 */
#include "error.h"

#include <GL/glew.h>
#include <GL/glu.h>

namespace rendo::Error {

void CheckGLError(const char* where) {
    const GLenum code = glGetError();
    if (code == GL_NO_ERROR) {
        return;
    }
    // GLU gives null for a code it does not know, hence the fallback below.
    const auto* text = reinterpret_cast<const char*>(gluErrorString(code));
    throw std::runtime_error(std::string(where) + " error: " + (text != nullptr ? text : "unknown error"));
}

}  // namespace rendo::Error
