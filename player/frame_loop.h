// The pieces of the frame loop that main repeats once per frame: the event pump and the frame budget.
#pragma once

#include <SDL.h>

// The whole budget of one frame in milliseconds (about 24 frames per second).
constexpr Uint32 frameBudgetMs = 41;

// Drains the SDL event queue. Returns false on a window close (SDL_QUIT) or on the release of the Quit key
// (Escape), leaving any later events queued; true once the queue is empty. Pressing a key does nothing.
bool handleEvents();

// Milliseconds to sleep after a frame that started at tick `start` and finished at tick `now`: whatever is
// left of the budget, or 0 for a frame that used it all. Tick wrap-around is taken care of.
Uint32 frameDelay(Uint32 start, Uint32 now);
