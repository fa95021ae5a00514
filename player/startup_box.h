// What a desktop user sees of the show's start-up failures. Started from a menu, the player has no terminal:
// the one line it prints on standard error goes to a log nobody reads. So when standard error is not a
// terminal, the same line is also shown in a message box, and a show that found no sound device offers to
// play without sound, as --silent would.
//
// The boxes are SDL's own (SDL_ShowSimpleMessageBox, SDL_ShowMessageBox), which need no window of ours and
// work with SDL's video shut down. Where there is no display at all a box fails quietly: the line on standard
// error is then all there is, as with standard error a terminal, where nothing is shown. QUILLFEN_MESSAGE_BOX
// set to "off" keeps the boxes away on a desktop too, for scripts and tests that read standard error. Each
// call blocks until the box is closed and keeps nothing.
#pragma once

#include <string>

// Whether a failure line goes to a box as well: standard error is not a terminal and the environment does
// not say "off".
bool startupBoxesWanted();

// Shows `line` (as printed, "quillfen: ...") in an error box with one button.
void showStartupFailure(const std::string& line);

// Shows `line` with two buttons, "Play without sound" (Return) and "Quit" (Escape); true when the first was
// chosen, false for the second, a box closed otherwise, or no box at all.
bool offerToPlayWithoutSound(const std::string& line);
