/*
 * Wraps the SDL and renderer calls needed around an OpenGL window, passing the window in and out
 * by pointer.
 */
#include "gl_window.h"

#include "error.h"

namespace orvo {

// SDL reads these when the window and its context are created; setting them later leaves an
// existing context unchanged.
void setContextAttributes(bool doubleBuffer) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_DEBUG_FLAG);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, doubleBuffer ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
}

std::unique_ptr<rendo::RendererImpl> createRenderer(SDL_Window* window, bool depthTest) {
    try {
        return std::make_unique<rendo::RendererImpl>(window, depthTest);
    } catch (const rendo::Exception&) {
        // The window goes before SDL_Quit, and the caller's pointer is dangling once the exception
        // arrives.
        SDL_DestroyWindow(window);
        SDL_Quit();
        throw;
    }
}

std::pair<int, int> getDrawableSize(SDL_Window* window) {
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    return {width, height};
}

}  // namespace orvo
