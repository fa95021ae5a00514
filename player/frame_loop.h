// The pieces of the frame loop that main repeats once per frame: the event pump and the frame budget.
#pragma once

#include <SDL.h>

#include <functional>
#include <vector>

// The whole budget of one frame in milliseconds (about 24 frames per second).
constexpr Uint32 frameBudgetMs = 41;

// Makes SIGHUP (the terminal went away) end the show as SIGTERM does: SDL turns SIGTERM into a quit event
// once it is initialised, so the frame loop's tear-down runs. Call once, before the display is made.
void endOnHangUpAsOnTerminate();

// What one pass over the SDL event queue found, in the order it came.
struct FrameEvents {
    bool quit = false;                // the window closed (SDL_QUIT) or the Quit key (Escape) released
    std::vector<SDL_Keysym> pressed;  // keys pressed (repeats included), for the edit mode
    bool resized = false;             // the window's drawable size changed
    // Left-button presses, in window coordinates (SDL_GetWindowSize's, not the drawable's), and the wheel's
    // steps away from the user (negative towards), summed.
    std::vector<SDL_Point> clicks;
    int wheel = 0;
};

// Drains the SDL event queue; a quit ends the pass, leaving any later events queued.
FrameEvents pumpEvents();

// Drains the SDL event queue. Returns false on a window close (SDL_QUIT) or on the release of the Quit key
// (Escape), leaving any later events queued; true once the queue is empty. Pressing a key does nothing.
bool handleEvents();

// Follows the size of a window its user drags: the scenes are built again for the new size once it has
// held for a while, not at every step of the drag (building takes longer than a frame).
class ResizeFollow {
  public:
    static constexpr Uint32 settleMs = 250;
    // A size change seen at tick `now`.
    void changed(Uint32 now) {
        pending = true;
        last = now;
    }
    // True once, settleMs after the last change.
    bool due(Uint32 now) {
        if (pending && now - last >= settleMs) {
            pending = false;
            return true;
        }
        return false;
    }

  private:
    bool pending = false;
    Uint32 last = 0;
};

// Milliseconds to sleep after a frame that started at tick `start` and finished at tick `now`: whatever is
// left of the budget, or 0 for a frame that used it all. Tick wrap-around is taken care of.
Uint32 frameDelay(Uint32 start, Uint32 now);

// The steps of one frame after its events, each given by the caller (the show's loop passes the renderer's
// clear, the timeline's frame, the display's swap and the budget's sleep).
struct FrameSteps {
    std::function<void()> clear;
    std::function<bool()> draw;  // false: the end code was reached, nothing was drawn
    std::function<void()> present;
    std::function<void()> wait;
};

// Clears, draws, then presents and waits. Returns false at the end code: that frame is neither presented
// (the picture before it stays up to the last) nor waited for (the show ends at once).
bool runFrame(FrameSteps const& steps);
