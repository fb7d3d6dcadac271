// Playing from a computer keyboard through the engine's key dispatch: the key layout, key plucks
// (pressed while Shift is held) and Space held as the left hand bending the string last played.
#include "zither/ZitherScene_iPhone.h"

#include "engine/Event.h"

namespace {

using engine::KeyCode;

bool isShiftKey(KeyCode code) { return code == KeyCode::LEFT_SHIFT || code == KeyCode::RIGHT_SHIFT; }

}  // namespace

int xianForKey(engine::KeyCode code) {
  using engine::letterKey;
  const KeyCode layout[kXianCount] = {
      letterKey('Z'), letterKey('X'), letterKey('C'),  letterKey('V'),     letterKey('B'),      letterKey('N'),
      letterKey('M'), KeyCode::COMMA, KeyCode::PERIOD, KeyCode::SLASH,  // bottom row: strings 0..9
      letterKey('A'), letterKey('S'), letterKey('D'),  letterKey('F'),     letterKey('G'),      letterKey('H'),
      letterKey('J'), letterKey('K'), letterKey('L'),  KeyCode::SEMICOLON, KeyCode::APOSTROPHE,  // strings 10..20
  };
  for (int i = 0; i < kXianCount; ++i)
    if (layout[i] == code) return i;
  return -1;
}

void ZitherScene_iPhone::onKeyPressed(engine::KeyCode code, engine::Event* event) {
  // Shift only says how the next key plucks; it never touches a string that already rings.
  if (isShiftKey(code)) {
    shiftHeld = true;
    return;
  }
  if (code == KeyCode::SPACE) {
    bendFromKey(true);
    return;
  }
  if (scrollFromKey(code)) return;
  const int xian = xianForKey(code);
  if (xian < 0) return;
  auto* keyEvent = dynamic_cast<engine::EventKeyboard*>(event);
  pluckFromKey(xian, shiftHeld || (keyEvent != nullptr && keyEvent->isShiftDown()));
}

void ZitherScene_iPhone::pluckFromKey(int i, bool pressed) {
  if (!validXian(i) || isDemonstrating() || isAskingToLeave() || isShowingVerdict()) return;
  if (isMoreMenuShow()) {
    hideMoreMenu(nullptr);  // like a tap on the strings: the pop-up closes, nothing sounds
    return;
  }
  if (boardModel.xian(i).lunzhiOn) return;  // a rolling string is not plucked, as a lift on it would not
  scrollXianIntoView(i);
  startXianActionWithIndex(i, pressed || boardModel.xian(i).pressed);
  lastKeyXian = i;
}

void ZitherScene_iPhone::onKeyReleasedForPlay(engine::KeyCode code) {
  if (isShiftKey(code)) shiftHeld = false;
  if (code == KeyCode::SPACE) bendFromKey(false);
}

void ZitherScene_iPhone::bendFromKey(bool down) {
  if (down == bendKeyHeld) return;
  bendKeyHeld = down;
  if (!down) {
    // The string the bend key pressed lets go, whichever string the keys played since.
    if (validXian(bendPressedXian) && boardModel.xian(bendPressedXian).pressed) releaseXian(bendPressedXian);
    bendPressedXian = -1;
    return;
  }
  if (isDemonstrating() || !validXian(lastKeyXian)) return;
  const int k = lastKeyXian;
  if (boardModel.xian(k).pressed || !boardModel.xian(k).enabled || !isXianRinging(k)) return;
  // As a finger on the middle of the left part: a string plucked open glides up to its pressed
  // pitch; one plucked pressed (Shift) stays there and glides down as the key lets go.
  holdXianPressed(k, currentFrame().leftMiddleXOf(k));
  bendXian(k, true);
  bendPressedXian = k;
}
