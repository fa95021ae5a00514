#include "startup_box.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace {

constexpr const char* title = "quillfen";

}  // namespace

bool startupBoxesWanted() {
    const char* setting = std::getenv("QUILLFEN_MESSAGE_BOX");
    return ::isatty(STDERR_FILENO) == 0 && (setting == nullptr || std::string_view(setting) != "off");
}

void showStartupFailure(const std::string& line) {
    // Its failure (no display) is the quiet case: the line is on standard error already.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, line.c_str(), nullptr);
}

bool offerToPlayWithoutSound(const std::string& line) {
    enum { quit = 0, silent = 1 };
    // Listed as they appear left to right; SDL's X11 box lays the array out in reverse unless told.
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, silent, "Play without sound"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, quit, "Quit"},
    };
    const SDL_MessageBoxData box{
        SDL_MESSAGEBOX_WARNING | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
        nullptr,
        title,
        line.c_str(),
        SDL_arraysize(buttons),
        buttons,
        nullptr,
    };
    int chosen = quit;
    return SDL_ShowMessageBox(&box, &chosen) == 0 && chosen == silent;
}
