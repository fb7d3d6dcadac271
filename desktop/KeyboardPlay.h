// Playing the strings from a computer keyboard in the desktop program: the physical layout of the
// keys the instrument scene plucks, and its text for --help.
#pragma once

#include <SDL.h>

#include <string>

namespace desktop {

// The string (0..20) that a physical key plucks, or -1. Keys are named as on a US keyboard and
// found by position, so other layouts play the same places:
//   bottom row  Z X C V B N M , . /     strings 0..9   (lowest)
//   home row    A S D F G H J K L ; '   strings 10..20 (highest)
// One key to the right is one string higher; keys in the same column sound the same degree.
int xianForScancode(SDL_Scancode scancode);

// The layout as a few lines of text, for --help.
std::string keyboardLayoutText();

// How to reach every string (wheel, scrolling keys, the strip), as a few lines of text for --help.
const char* scrollingHelpText();

}  // namespace desktop
