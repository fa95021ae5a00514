// The platform side of the demo: SDL video, the OpenGL 4.5 core debug window titled "quillfen", and the one
// renderer made on it.
//
// main makes one Display after the GL entry-point table, which the display keeps a reference to (and must
// outlive it), and keeps the display for the whole run. Construction order: resolution lookup (a name not in
// the table throws before SDL is touched), SDL_Init, GL attributes, window, renderer. A failure half-way
// undoes what was done (window destroyed, SDL shut down) before the exception leaves; a completed display
// releases the renderer, then the window, then SDL. The display owns the renderer; getContext lends it. A
// window is for someone to see: when no video driver is asked for (SDL_VIDEODRIVER or its hint) and SDL finds
// no display, only its drivers that draw into memory, construction throws "no display to open the window
// on"; a driver asked for by name (offscreen for tests) is used as it is.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "gl-wrapper.h"
#include "renderer.h"

namespace orvo {

// The size the show is made for, the resolution table's "1080p": what the fullscreen show asks for by that
// name, and what the export modes and the benchmark draw at unless told another size.
inline constexpr std::pair<int, int> showFrameSize{1920, 1080};

class DisplayInterface {
  public:
    virtual ~DisplayInterface() = default;
    // Presents the back buffer.
    virtual void Swap() = 0;
    // The drawable size in pixels of the window now; for a fullscreen window, the desktop's size.
    virtual std::pair<int, int> getResolution() const = 0;
};

class Display : public DisplayInterface {
  public:
    // resolutionName is a key of `resolutions` ("1080p" for the show). fullscreen makes the window cover the
    // desktop whatever the named size; a window that is not fullscreen can be resized by its user;
    // doubleBuffer sets the GL double-buffer attribute; depthTest is handed to the renderer, which then
    // enables depth testing before every draw. gl is kept for the display's lifetime; nothing is called
    // through it here.
    Display(rendo::GLInterface& gl, const std::string& resolutionName, bool fullscreen, bool doubleBuffer,
            bool depthTest);
    // The same with the window's size in screen pixels instead of a name, for the sizes a user asks for
    // (--window, the edit mode's window).
    Display(rendo::GLInterface& gl, std::pair<int, int> windowSize, bool fullscreen, bool doubleBuffer,
            bool depthTest);
    ~Display() override;
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    void Swap() override;
    std::pair<int, int> getResolution() const override;
    // The renderer, still owned by the display.
    rendo::Renderer* getContext() { return renderer.get(); }

    // (width, height) of a name of the table; throws orvo::Exception "Unknown resolution string: NAME" for
    // any other name (exact, case-sensitive).
    static std::pair<int, int> resolutionNameToSize(const std::string& name);
    // "720p", "1080p" and "2160p".
    static const std::unordered_map<std::string, std::pair<int, int>> resolutions;

  private:
    void initSdl();
    void configureWindow(bool doubleBuffer);
    SDL_Window* createWindow(std::pair<int, int> size);

    rendo::GLInterface& gl;
    SDL_Window* window = nullptr;
    std::unique_ptr<rendo::Renderer> renderer;
    bool fullscreen;
};

}  // namespace orvo
