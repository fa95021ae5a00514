// Maps SDL key codes to the demo's input commands. Only Escape does anything (Quit); "r" and "p" are mapped
// to commands that nothing acts on. The table is built on first use and kept until the program exits.
#pragma once

namespace orvo {

class Keymap {
  public:
    enum Command { None = 0, Quit = 1, KeyR = 2, KeyP = 3 };

    Keymap() = delete;
    // The command of an SDL key code, or None for a key that is not mapped.
    static Command mapKey(int keyCode);
};

}  // namespace orvo
