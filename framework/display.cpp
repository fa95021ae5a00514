#include "display.h"

#include <cstring>
#include <string>

#include "exception.h"
#include "gl_window.h"
#include "standard_error.h"

namespace orvo {

Display::Display(std::pair<int, int> windowSize, bool fullscreen, bool doubleBuffer, bool depthTest)
    : fullscreen(fullscreen) {
    initSdl();
    configureWindow(doubleBuffer);
    try {
        window = createWindow(windowSize);
    } catch (const std::runtime_error&) {
        SDL_Quit();
        throw;
    }
    renderer = createRenderer(window, depthTest);
}

Display::~Display() {
    renderer.reset();
    if (window != nullptr) {
        SDL_DestroyWindow(window);
    }
    SDL_Quit();
}

void Display::initSdl() {
    // Asked for by the environment (SDL_VIDEODRIVER) or by a hint of the program. Without one, SDL falls back
    // on its drivers that draw into memory when no display answers, and the show would play unseen.
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const bool driverAsked = asked != nullptr && asked[0] != '\0';
    int initialised = 0;
    {
        // Wayland's client library prints its own complaint ("XDG_RUNTIME_DIR is invalid ...") while SDL
        // looks for a display where there is none; SDL's reason says what matters.
        const bytes::StandardErrorSilenced quiet;
        initialised = SDL_Init(SDL_INIT_VIDEO);
    }
    if (initialised < 0) {
        if (driverAsked) {
            throw Exception(std::string("SDL_Init failed: ") + SDL_GetError());
        }
        throw NoDisplay(std::string("no display to open the window on: ") + SDL_GetError());
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driverAsked && driver != nullptr &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        SDL_Quit();
        throw NoDisplay("no display to open the window on");
    }
}

void Display::configureWindow(bool doubleBuffer) {
    setContextAttributes(doubleBuffer);
    // A fullscreen window that loses focus would otherwise be minimised.
    SDL_SetHint("SDL_VIDEO_MINIMIZE_ON_FOCUS_LOSS", "0");
}

SDL_Window* Display::createWindow(std::pair<int, int> size) {
    const Uint32 flags = fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN
                                    : SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE;
    SDL_Window* created = SDL_CreateWindow("quillfen", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                           size.first, size.second, flags);
    if (created == nullptr) {
        throw Exception(std::string("Failed to create window: ") + SDL_GetError());
    }
    return created;
}

void Display::Swap() {
    SDL_GL_SwapWindow(window);
}

std::pair<int, int> Display::getResolution() const {
    return getDrawableSize(window);
}

}  // namespace orvo
