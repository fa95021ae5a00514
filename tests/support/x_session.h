// A private headless desktop for end-to-end tests: an Xvfb server of a given size on a free display number,
// with the openbox window manager on it (only then does a fullscreen-desktop window take the screen's size).
// Both are stopped when the session is destroyed. Commands that drive or look at windows (xdotool, wmctrl,
// xwd) run against this display.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "image.h"
#include "process.h"

namespace testsupport {

class XSession {
  public:
    // Throws std::runtime_error when the server or the window manager does not come up.
    XSession(int width, int height);
    ~XSession();

    // ":N", for the DISPLAY of programs started on this session.
    const std::string& display() const { return name; }
    // Environment entries for Process that put a program on this session whatever the test's own environment
    // says (DISPLAY, and SDL's X11 video driver: a desktop may set SDL_VIDEODRIVER to another), then `extra`.
    // The player's start-up message boxes are off (their standard error is a file, as from a desktop's
    // menu): a test that wants them says QUILLFEN_MESSAGE_BOX=on in `extra`.
    std::vector<std::string> environment(std::vector<std::string> extra = {}) const {
        extra.insert(extra.begin(), {"DISPLAY=" + name, "SDL_VIDEODRIVER=x11", "QUILLFEN_MESSAGE_BOX=off"});
        return extra;
    }
    // Runs a shell command with DISPLAY set to this session and returns its standard output.
    std::string run(const std::string& command) const;
    // The id of the first window whose title is exactly `title`, or 0 when there is none yet; waits up to
    // timeoutMs for it to appear.
    unsigned long findWindow(const std::string& title, int timeoutMs) const;
    // For failure messages: the windows the window manager knows, then every window titled `title`,
    // mapped or not.
    std::string describeWindows(const std::string& title) const;
    // What the window shows now, read from the X server with xwd.
    Image captureWindow(unsigned long window) const;

  private:
    // Starts the server and the window manager; what went wrong, or empty once both are up.
    std::string start(int width, int height);

    std::string name;
    std::unique_ptr<Process> server;
    std::unique_ptr<Process> windowManager;
};

}  // namespace testsupport
