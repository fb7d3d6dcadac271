// The board model under the instrument scene: the state of the 21 strings and the fingers on them,
// in plain C++ (no nodes, no sound). The scene feeds it, then draws and sounds from what it holds.
#pragma once

#include <map>

#include "zither/XianPitch.h"

// One string's state.
struct XianState {
  bool enabled = false;     // may be plucked, pressed, rested on or rolled
  bool pressed = false;     // held pressed on its left part (anxian)
  bool xuanxianOn = false;  // a moving finger rests on its right part
  bool touched = false;     // a finger is on its right part
  bool bending = false;     // plucked while a finger rested on it: rings until damped or lifted
  bool lunzhiOn = false;    // a tremolo loop plays
  float anyinPitch = 0;     // playback factor, open or pressed
  float biaojiPitch = 0;    // Pitch() of the pressed note a lesson marked on it, 0 for none
};

class XianBoard {
 public:
  // A press a touch holds: the string and the x where it began (for the vibrato).
  struct Press {
    int xian = -1;
    float startX = 0;
  };

  // String i's state (0..20; anything else reads a blank string).
  const XianState& xian(int i) const;

  void setEnabled(int i, bool enabled);
  void setAllEnabled(bool enabled);
  // Held pressed (or let go), sounding at `anyinPitch` from now on.
  void setPressed(int i, bool pressed, float anyinPitch);
  void setAnyinPitch(int i, float anyinPitch);
  void setTouched(int i, bool touched);
  void setBending(int i, bool bending);
  void setLunzhiOn(int i, bool on);
  void setBiaojiPitch(int i, float pitch);
  void clearBiaoji();

  // Resting fingers by touch id (a string's xuanxianOn): each touch's rest is its own, so a lift clears only the rest it
  // made; a string stays rested on while any touch rests on it. -1: the touch rests nowhere.
  void setRestOfTouch(int touchId, int xian);
  // The press touch `touchId` holds, or null.
  const Press* pressOfTouch(int touchId) const;
  void setPressOfTouch(int touchId, int xian, float startX);
  void forgetPressOfTouch(int touchId);
  // Every touch forgotten, and so every rest (no finger is left on the screen).
  void forgetEveryTouch();

 private:
  XianState xians[kXianCount];
  std::map<int, int> restOfTouch;  // touch id -> string it rests on
  std::map<int, Press> pressOfTouch_;
};
