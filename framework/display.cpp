#include "display.h"

#include <cstring>
#include <string>

#include "exception.h"
#include "gl_window.h"
#include "standard_error.h"

namespace orvo {

const std::unordered_map<std::string, std::pair<int, int>> Display::resolutions = {
    {"720p", {1280, 720}},
    {"1080p", showFrameSize},
    {"2160p", {3840, 2160}},
};

std::pair<int, int> Display::resolutionNameToSize(const std::string& name) {
    const auto found = resolutions.find(name);
    if (found == resolutions.end()) {
        throw Exception("Unknown resolution string: " + name);
    }
    return found->second;
}

// The name is looked up while the arguments of the sized constructor are made, so an unknown one throws
// before SDL is touched.
Display::Display(rendo::GLInterface& gl, const std::string& resolutionName, bool fullscreen,
                 bool doubleBuffer, bool depthTest)
    : Display(gl, resolutionNameToSize(resolutionName), fullscreen, doubleBuffer, depthTest) {}

Display::Display(rendo::GLInterface& gl, std::pair<int, int> windowSize, bool fullscreen, bool doubleBuffer,
                 bool depthTest)
    : gl(gl), fullscreen(fullscreen) {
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
            // The given message: SDL's reason straight after the fixed text, with no separator.
            throw Exception(std::string("SDL_Init failed") + SDL_GetError());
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
