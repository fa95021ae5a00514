/*
 * Gathers a frame's input from SDL, works out how long to sleep after it, and runs its steps in
 * order. A hang-up is raised again as SIGTERM, so it reaches the loop by the same road as any
 * other quit.
 */
#include "frame_loop.h"

#include <signal.h>

#include <cstdint>

#include "keymap.h"

namespace {

// raise is safe in a signal handler; SDL's own SIGTERM handler then does what it does for SIGTERM.
void forwardToTerminate(int) {
    ::raise(SIGTERM);
}

}  // namespace

void endOnHangUpAsOnTerminate() {
    struct sigaction action = {};
    action.sa_handler = forwardToTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGHUP, &action, nullptr);
}

FrameEvents pumpEvents() {
    FrameEvents events;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (event.type == SDL_QUIT ||
            (event.type == SDL_KEYUP && orvo::Keymap::mapKey(event.key.keysym.sym) == orvo::Keymap::Quit)) {
            events.quit = true;
            return events;
        }
        if (event.type == SDL_KEYDOWN) {
            events.pressed.push_back(event.key.keysym);
        } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            events.resized = true;
        } else if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT) {
            events.clicks.push_back({event.button.x, event.button.y});
        } else if (event.type == SDL_MOUSEWHEEL) {
            events.wheel += event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        }
    }
    return events;
}

// Drops the presses, clicks and wheel steps it drained, so a caller that needs them must use
// pumpEvents instead.
bool handleEvents() {
    return !pumpEvents().quit;
}

Uint32 frameDelay(Uint32 start, Uint32 now) {
    // Unsigned subtraction survives the tick counter's wrap: start 4294967290 and now 10 give 16
    // elapsed, leaving 25 of the 41 ms.
    const auto elapsed = static_cast<std::int32_t>(now - start);
    return elapsed >= static_cast<std::int32_t>(frameBudgetMs) ? 0 : frameBudgetMs - elapsed;
}

bool runFrame(FrameSteps const& steps) {
    steps.clear();
    if (!steps.draw()) {
        return false;
    }
    steps.present();
    steps.wait();
    return true;
}
