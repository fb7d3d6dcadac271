// The board model under the instrument scene: the state of the 21 strings and the fingers on them,
// and the gesture recognisers (press, resting finger, tremolo, glissando, lift), in plain C++ (no
// nodes, no sound). The scene feeds it touches; it changes the strings' state and tells a listener
// what happened, in order, for the scene to draw and sound.
#pragma once

#include <map>
#include <vector>

#include "engine/Types.h"
#include "zither/XianGeometry.h"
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

// A touch as the recognisers see it: its id, and where it is and was at the last event (view points).
struct BoardTouch {
  int id = 0;
  engine::Vec2 at;
  engine::Vec2 previous;
};

// What a gesture did to a string, in the order it happened.
struct XianEvent {
  enum Kind {
    Press,         // a touch began pressing the left part at x; `flag`: the string was not pressed (it bends)
    PressMove,     // the touch pressing it moved along: `offset` units from where its press began (vibrato)
    Release,       // a press let go; `flag`: the string was pressed
    Highlight,     // a part greys (`flag`) or goes back to its colour; `right`: the right part
    Unhighlight,   // both parts back to their colour
    Pluck,         // plucked (a lift on its right part, or crossed by a glissando)
    Damp,          // a lift on a string plucked under a resting finger: it stops vibrating
    LunzhiStart,   // a finger rubs its right part: the tremolo loop begins
    LunzhiStop,    // no finger is on it: its tremolo (if `flag`, one rolled) ends
    CrossingMark,  // a mark where the finger is (x, y view), `flag`: on a rolling string
  };
  Kind kind = Pluck;
  int xian = -1;
  float x = 0;
  float y = 0;
  float offset = 0;
  bool flag = false;
  bool right = false;

  bool operator==(const XianEvent& o) const {
    return kind == o.kind && xian == o.xian && x == o.x && y == o.y && offset == o.offset && flag == o.flag &&
           right == o.right;
  }
};

class XianBoardListener {
 public:
  virtual ~XianBoardListener() = default;
  // Called as each event happens; the string's state already shows it.
  virtual void onXianEvent(const XianEvent& event) = 0;
};

class XianBoard {
 public:
  // x units a move along one string must exceed to start its tremolo (huazhi).
  static constexpr float kHuazhiThreshold = 5.0f;

  // --- the recognisers (`techniques`: isSkill, the rest, tremolo and marks apply)
  void touchesBegan(const std::vector<BoardTouch>& touches, const ZitherFrame& frame, bool techniques,
                    XianBoardListener& listener);
  void touchesMoved(const std::vector<BoardTouch>& touches, const ZitherFrame& frame, bool techniques,
                    XianBoardListener& listener);
  void touchesEnded(const std::vector<BoardTouch>& touches, const ZitherFrame& frame, bool techniques,
                    XianBoardListener& listener);
  // The parts of touchesEnded, for an end that also lets go of the scroll thumb: the lifts (a pluck,
  // or a damp) of `lifted`, then what every ending touch leaves (the touched flags, tremolos, marks).
  void liftTouches(const std::vector<BoardTouch>& lifted, const ZitherFrame& frame, XianBoardListener& listener);
  void touchesGone(const std::vector<BoardTouch>& touches, const ZitherFrame& frame, bool techniques,
                   XianBoardListener& listener);
  // Touches the platform cancelled: what they held is let go, nothing is plucked.
  void touchesCancelled(const std::vector<BoardTouch>& touches, const ZitherFrame& frame, XianBoardListener& listener);
  // No finger is left on the screen: nothing stays held, rested, touched or rolling.
  void releaseEveryFinger(XianBoardListener& listener);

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

  // Resting fingers by touch id (a string's xuanxianOn): each touch's rest is its own, so a lift clears only the rest
  // it made; a string stays rested on while any touch rests on it. -1: the touch rests nowhere.
  void setRestOfTouch(int touchId, int xian);
  // The press touch `touchId` holds, or null.
  const Press* pressOfTouch(int touchId) const;
  void setPressOfTouch(int touchId, int xian, float startX);
  void forgetPressOfTouch(int touchId);
  // Every touch forgotten, and so every rest (no finger is left on the screen).
  void forgetEveryTouch();

 private:
  void anxian(const std::vector<BoardTouch>& touches, int phase, const ZitherFrame& frame, XianBoardListener& listener);
  void xuanxian(const std::vector<BoardTouch>& touches, int phase, const ZitherFrame& frame);
  void huazhi(const std::vector<BoardTouch>& touches, const ZitherFrame& frame, XianBoardListener& listener);
  void guazou(const std::vector<BoardTouch>& touches, const ZitherFrame& frame, XianBoardListener& listener);
  void howManyXianIsOn(const std::vector<BoardTouch>& touches, int phase, const ZitherFrame& frame);
  void stopUntouchedTremolos(XianBoardListener& listener);
  void crossingMarks(const std::vector<BoardTouch>& touches, const ZitherFrame& frame, XianBoardListener& listener);
  void press(int touchId, int k, float x, XianBoardListener& listener);
  void release(int k, XianBoardListener& listener);
  void highlight(const ZitherFrame& frame, int k, float x, bool grey, XianBoardListener& listener);

  XianState xians[kXianCount];
  std::map<int, int> restOfTouch;  // touch id -> string it rests on
  std::map<int, Press> pressOfTouch_;
};
