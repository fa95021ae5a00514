// quillfen: opens the fullscreen window, builds the show, plays the music and runs the frame loop until the
// "scene" track reaches its end code or the user quits.
//
// Exit status: 0 when the show ended; 1 when the user quit (Escape released or the window closed); 2 when an
// exception ended the run, after its message was printed as "quillfen: <message>" and everything built so far
// was destroyed (in reverse order: the show's objects, then the display).

#include <SDL.h>

#include <cstdio>
#include <exception>

#include "display.h"
#include "frame_loop.h"
#include "gl-wrapper.h"
#include "renderer.h"
#include "timeline.h"

namespace {

constexpr float clearLevel = 0.01f;

int run() {
    // Asked for before SDL exists; some video drivers only honour it once a window is there (checked below).
    SDL_ShowCursor(SDL_DISABLE);

    rendo::GLWrapper gl;
    orvo::Display display(gl, "1080p", true, true, true);
    if (SDL_ShowCursor(SDL_QUERY) != SDL_DISABLE) {
        SDL_ShowCursor(SDL_DISABLE);
    }
    rendo::Renderer& renderer = *display.getContext();
    Timeline timeline(display);

    for (;;) {
        const Uint32 start = SDL_GetTicks();
        if (!handleEvents()) {
            return 1;
        }
        renderer.clear(clearLevel, clearLevel, clearLevel);
        if (!timeline.frame(renderer)) {
            // The end code: this last frame is neither presented nor waited for.
            return 0;
        }
        display.Swap();
        SDL_Delay(frameDelay(start, SDL_GetTicks()));
    }
}

}  // namespace

int main() {
    // The only catch of the program: the objects of run() are destroyed by the time the handler runs.
    try {
        return run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quillfen: %s\n", error.what());
        return 2;
    }
}
