#include "frame_loop.h"

#include <cstdint>

#include "keymap.h"

bool handleEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (event.type == SDL_QUIT) {
            return false;
        }
        if (event.type == SDL_KEYUP && orvo::Keymap::mapKey(event.key.keysym.sym) == orvo::Keymap::Quit) {
            return false;
        }
    }
    return true;
}

Uint32 frameDelay(Uint32 start, Uint32 now) {
    const auto elapsed = static_cast<std::int32_t>(now - start);
    return elapsed >= static_cast<std::int32_t>(frameBudgetMs) ? 0 : frameBudgetMs - elapsed;
}
