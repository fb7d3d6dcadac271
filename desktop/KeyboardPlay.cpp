// Key layout of the desktop program: a physical key is the engine key at its place, and the
// instrument scene plucks the string of that engine key (the keys reach it through the dispatcher).
#include "KeyboardPlay.h"

#include "InputTranslator.h"
#include "zither/ZitherScene_iPhone.h"

namespace desktop {

int xianForScancode(SDL_Scancode scancode) { return xianForKey(keyCodeForScancode(scancode)); }

std::string keyboardLayoutText() {
  return "Playing on a computer keyboard (keys as on a US keyboard, found by position):\n"
         "  Z X C V B N M , . /     strings 0..9 (lowest; Z is the lowest D)\n"
         "  A S D F G H J K L ; '   strings 10..20 (A is the middle D, ' the highest)\n"
         "  Shift + key             the string pressed (raised as by a finger on its left part)\n"
         "  hold Space              bends the ringing string last played up to its pressed pitch; let go: back\n"
         "  Escape or Backspace     back key (twice within 2 s quits)\n"
         "  The mouse is one finger: click to pluck, drag across strings, rub along one for tremolo.\n";
}

const char* scrollingHelpText() {
  return "Reaching all 21 strings (9 show at once):\n"
         "  mouse wheel or two-finger touchpad scroll   the board up or down, a string a notch\n"
         "  Up / Down arrows                            a string up or down\n"
         "  Page Up / Page Down                         a screen up or down\n"
         "  click or drag on the scroll strip (right)   the thumb jumps there and follows\n"
         "  a string played from the keyboard scrolls into view by itself.\n";
}

}  // namespace desktop
