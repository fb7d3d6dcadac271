// The key rules both programs keep, whatever names their platform gives the keys: a held scrolling
// key keeps scrolling while other repeats mean nothing, the back keys act when let go, F11 toggles
// full screen, and Shift travels with the key pressed.
#pragma once

#include <vector>

#include "engine/InputCommand.h"

namespace host {

// What a key is to the app beyond the engine key at its place.
enum class KeyRole {
  Plain,       // a key the app plays or scrolls with (or none it uses: engine key NONE)
  Back,        // Escape, Backspace, the browser's or the phone's back key
  Fullscreen,  // F11
};

// Appends the commands a key's press (`down`) or release means. `key` is the engine key at its
// place, `repeat` an auto-repeat of a held key, `shift` whether Shift is held.
void translateKey(bool down, bool repeat, engine::KeyCode key, KeyRole role, bool shift,
                  std::vector<engine::InputCommand>* out);

}  // namespace host
