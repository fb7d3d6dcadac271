// Events handed to listeners: touch events (with the phase and the touches), keyboard events and
// mouse-wheel scrolls.
// Key codes: BACK is 6 (the device's back key); the desktop maps its keys onto these codes.
#pragma once

#include <vector>

namespace engine {

class Touch;

enum class KeyCode : int {
  NONE = 0,
  BACK = 6,
  BACKSPACE = 7,
  TAB = 8,
  ENTER = 9,
  ESCAPE = 10,
  SPACE = 11,
  LEFT_SHIFT = 12,
  RIGHT_SHIFT = 13,
  MENU = 15,
  PAGE_UP = 16,
  PAGE_DOWN = 17,
  LEFT_ARROW = 26,
  RIGHT_ARROW = 27,
  UP_ARROW = 28,
  DOWN_ARROW = 29,
  // Printing keys, named by their place on a US keyboard.
  COMMA = 71,
  PERIOD = 72,
  SLASH = 73,
  SEMICOLON = 74,
  APOSTROPHE = 75,
  KEY_A = 124,  // KEY_A + n is the n-th letter
  KEY_Z = 149,
};

// The key of letter 'A'..'Z'.
constexpr KeyCode letterKey(char upper) {
  return static_cast<KeyCode>(static_cast<int>(KeyCode::KEY_A) + (upper - 'A'));
}

// Modifier keys held during a key event (bit set).
enum KeyModifier : unsigned { KEY_MODIFIER_NONE = 0, KEY_MODIFIER_SHIFT = 1 };

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class Event {
 public:
  enum class Type { Touch, Keyboard, Mouse };
  explicit Event(Type type) : type_(type) {}
  virtual ~Event() = default;
  Type getType() const { return type_; }
  // Listeners after the current one do not receive this event.
  void stopPropagation() { stopped_ = true; }
  bool isStopped() const { return stopped_; }

 private:
  Type type_;
  bool stopped_ = false;
};

class EventTouch : public Event {
 public:
  explicit EventTouch(TouchPhase phase) : Event(Type::Touch), phase_(phase) {}
  TouchPhase getPhase() const { return phase_; }
  // Every touch of this dispatch (before any was claimed).
  const std::vector<Touch*>& getTouches() const { return touches_; }
  void setTouches(const std::vector<Touch*>& touches) { touches_ = touches; }

 private:
  TouchPhase phase_;
  std::vector<Touch*> touches_;
};

class EventKeyboard : public Event {
 public:
  EventKeyboard(KeyCode code, bool pressed, unsigned modifiers = KEY_MODIFIER_NONE)
      : Event(Type::Keyboard), code_(code), pressed_(pressed), modifiers_(modifiers) {}
  KeyCode getKeyCode() const { return code_; }
  bool isPressed() const { return pressed_; }
  unsigned getModifiers() const { return modifiers_; }  // KeyModifier bits
  bool isShiftDown() const { return (modifiers_ & KEY_MODIFIER_SHIFT) != 0; }

 private:
  KeyCode code_;
  bool pressed_;
  unsigned modifiers_;
};

// A mouse wheel turn or a two-finger touchpad scroll. Positive y: away from the user (scroll up),
// in wheel notches (touchpads give fractions).
class EventMouseScroll : public Event {
 public:
  explicit EventMouseScroll(float scrollY) : Event(Type::Mouse), scrollY_(scrollY) {}
  float getScrollY() const { return scrollY_; }

 private:
  float scrollY_;
};

}  // namespace engine
