#include "offscreen_context.h"

#include <string>

#include "exception.h"
#include "gl_window.h"

namespace orvo {

OffscreenContext::OffscreenContext(const OffscreenSettings& settings) {
    // A hint rather than the environment: SDL_VIDEODRIVER, when set, still wins over it, and programs started
    // from this one do not inherit the choice.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        throw Exception(std::string("SDL_Init failed: ") + SDL_GetError());
    }
    setContextAttributes(true);
    window = SDL_CreateWindow("quillfen offscreen", 0, 0, settings.width, settings.height,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window == nullptr) {
        // SDL's text first: SDL_Quit may replace it.
        const Exception failure(std::string("Failed to create window: ") + SDL_GetError());
        SDL_Quit();
        throw failure;
    }
    renderer = createRenderer(window, true);
}

OffscreenContext::~OffscreenContext() {
    renderer.reset();
    SDL_DestroyWindow(window);
    SDL_Quit();
}

std::pair<int, int> OffscreenContext::getResolution() const {
    return getDrawableSize(window);
}

}  // namespace orvo
