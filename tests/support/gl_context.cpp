#include "gl_context.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace testsupport {

void setContextAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_DEBUG_FLAG);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
}

GLContext& GLContext::get() {
    // Never destroyed: tests may hold handles until the very end, and the process ends right after.
    static GLContext* context = new GLContext();
    return *context;
}

GLContext::GLContext() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        throw std::runtime_error(std::string("test context: SDL_Init failed: ") + SDL_GetError());
    }
    setContextAttributes();
    sdlWindow = SDL_CreateWindow("quillfen test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (sdlWindow == nullptr) {
        throw std::runtime_error(std::string("test context: no window: ") + SDL_GetError());
    }
    impl = new rendo::RendererImpl(sdlWindow, true);
}

}  // namespace testsupport
