// The renderer's two error facilities.
//
// rendo::Exception carries renderer failures (messages beginning "rendo: ") and shader compile and link
// errors. Error::CheckGLError turns one pending GL error into a std::runtime_error. Nothing in the renderer
// catches: every exception travels to the caller.
#pragma once

#include <stdexcept>
#include <string>

namespace rendo {

class Exception : public std::runtime_error {
  public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

namespace Error {

// Reads exactly one GL error code. Returns when it is GL_NO_ERROR; otherwise throws std::runtime_error with
// where + " error: " + the GLU text of the code. Needs a current GL context.
void CheckGLError(const char* where);

}  // namespace Error

}  // namespace rendo
