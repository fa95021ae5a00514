// The pieces of the frame loop that main repeats once per frame: the event pump and the frame budget.
#pragma once

#include <SDL.h>

// The whole budget of one frame in milliseconds (about 24 frames per second).
constexpr Uint32 frameBudgetMs = 41;

// Makes SIGHUP (the terminal went away) end the show as SIGTERM does: SDL turns SIGTERM into a quit event
// once it is initialised, so the frame loop's tear-down runs. Call once, before the display is made.
void endOnHangUpAsOnTerminate();

// Drains the SDL event queue. Returns false on a window close (SDL_QUIT) or on the release of the Quit key
// (Escape), leaving any later events queued; true once the queue is empty. Pressing a key does nothing.
bool handleEvents();

// Milliseconds to sleep after a frame that started at tick `start` and finished at tick `now`: whatever is
// left of the budget, or 0 for a frame that used it all. Tick wrap-around is taken care of.
Uint32 frameDelay(Uint32 start, Uint32 now);
