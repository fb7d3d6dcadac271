// Events the desktop program serves from an SDL event watch, beside the frame loop's own handling:
// the mouse wheel and touchpad, the scrolling keys, and a redraw when the window's contents were lost.
#pragma once

#include <SDL.h>

#include "engine/Event.h"

namespace desktop {

// What one SDL event means here: a scroll of `wheel` notches (positive: up, towards the top of
// the board), a key press for the engine, a redraw, or nothing.
struct WindowEvent {
  enum class Kind { None, Wheel, Key, Redraw };
  Kind kind = Kind::None;
  float wheel = 0;
  engine::KeyCode key = engine::KeyCode::NONE;
};

// Wheel: SDL's precise amount (touchpads give fractions), flipped back when the system flips it.
// Keys: Page Up / Page Down and the arrows Up / Down, repeats included (a held key keeps scrolling).
WindowEvent windowEventFor(const SDL_Event& event);

// How to reach every string, as a few lines of text for --help.
const char* scrollingHelpText();

// Hands each such event to the engine's dispatcher or the Director. Once per process.
void installWindowEvents();

}  // namespace desktop
