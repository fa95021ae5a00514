/*
 * Turns a key code into a command through a constant hash table, with None for codes not found.
 */
#include "keymap.h"

#include <SDL_keycode.h>

#include <unordered_map>

namespace orvo {

Keymap::Command Keymap::mapKey(int keyCode) {
    static const std::unordered_map<int, Command> table = {
        {SDLK_ESCAPE, Quit},
        {SDLK_r, KeyR},
        {SDLK_p, KeyP},
    };
    const auto found = table.find(keyCode);
    return found == table.end() ? None : found->second;
}

}  // namespace orvo
