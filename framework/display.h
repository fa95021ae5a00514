// The platform side of the demo: SDL video, the OpenGL 4.5 core debug window titled "quillfen", and the one
// renderer made on it.
//
// main makes one Display and keeps it for the whole run. Construction order: SDL_Init, GL attributes,
// window, renderer. A failure
// half-way undoes what was done (window destroyed, SDL shut down) before the exception leaves; a completed
// display releases the renderer, then the window, then SDL. The display owns the renderer; getContext lends
// it. A window is for someone to see: when no video driver is asked for (SDL_VIDEODRIVER or its hint) and
// SDL finds no display, only its drivers that draw into memory, construction throws "no display to open the
// window on"; a driver asked for by name (offscreen for tests) is used as it is.
#pragma once

#include <SDL.h>

#include <memory>
#include <utility>

#include "renderer.h"

namespace orvo {

// The size the show's window is asked for at (width, height); a fullscreen window then takes the desktop's.
inline constexpr std::pair<int, int> showWindowSize{1920, 1080};

class Display {
  public:
    // windowSize is the window's size in screen pixels. fullscreen makes the window cover the desktop
    // whatever the size asked for; a window that is not fullscreen can be resized by its user; doubleBuffer
    // sets the GL double-buffer attribute; depthTest is handed to the renderer, which then enables depth
    // testing before every draw.
    Display(std::pair<int, int> windowSize, bool fullscreen, bool doubleBuffer, bool depthTest);
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // Presents the back buffer.
    void Swap();
    // The drawable size in pixels of the window now; for a fullscreen window, the desktop's size.
    std::pair<int, int> getResolution() const;
    // The renderer, still owned by the display.
    rendo::Renderer* getContext() { return renderer.get(); }

  private:
    void initSdl();
    void configureWindow(bool doubleBuffer);
    SDL_Window* createWindow(std::pair<int, int> size);

    SDL_Window* window = nullptr;
    std::unique_ptr<rendo::Renderer> renderer;
    bool fullscreen;
};

}  // namespace orvo
