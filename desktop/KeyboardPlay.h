// Playing the strings from a computer keyboard in the desktop program: the key layout, and the
// plucks it sends to the instrument scene on the screen (Shift held: the string sounds pressed).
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

// Plucks for one event: a first key-down of a layout key plucks its string on the instrument scene,
// when that scene is the one running. Returns true when the event was such a key press.
bool handleKeyboardPlay(const SDL_Event& event);

// Watches SDL's event queue so that every key press reaches handleKeyboardPlay on the thread that
// pumps the events (the main thread), beside the program's own event handling. Once per process.
void installKeyboardPlay();

}  // namespace desktop
