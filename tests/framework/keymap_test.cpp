#include <gtest/gtest.h>

#include "keymap.h"

namespace {

using orvo::Keymap;

TEST(Keymap, MapsEscapeRAndPAndNothingElse) {
    const struct {
        int key;
        Keymap::Command command;
    } cases[] = {
        {27, Keymap::Quit}, {114, Keymap::KeyR}, {112, Keymap::KeyP},         // Escape, r, p
        {0, Keymap::None},  {13, Keymap::None},  {82, Keymap::None},          // nothing, Return, upper-case R
        {80, Keymap::None}, {-1, Keymap::None},  {1073741882, Keymap::None},  // P, a negative code, F1
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Keymap::mapKey(c.key), c.command) << "key code " << c.key;
    }
}

}  // namespace
