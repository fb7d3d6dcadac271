// The board model's recognisers: a table of gestures (touch phases in view points) and the events
// they make, in order, with the strings' state after them.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "zither/XianBoard.h"

namespace {

using Kind = XianEvent::Kind;

const ZitherFrame kFrame;

// The middle of string i's right part (plucked) and of its left part (pressed), `dx` units along.
engine::Vec2 right(int i, float dx = 0) {
  return {kFrame.rightMiddleXOf(i) + dx, kFrame.winHeight - kFrame.screenYOf(i)};
}
engine::Vec2 left(int i, float dx = 0) {
  return {kFrame.leftMiddleXOf(i) + dx, kFrame.winHeight - kFrame.screenYOf(i)};
}

XianEvent event(Kind kind, int xian) {
  XianEvent e;
  e.kind = kind;
  e.xian = xian;
  return e;
}
XianEvent pluck(int i) { return event(Kind::Pluck, i); }
XianEvent damp(int i) { return event(Kind::Damp, i); }
XianEvent lunzhiStart(int i) { return event(Kind::LunzhiStart, i); }
XianEvent lunzhiStop(int i) {
  XianEvent e = event(Kind::LunzhiStop, i);
  e.flag = true;
  return e;
}
XianEvent unhighlight(int i) { return event(Kind::Unhighlight, i); }
XianEvent highlight(int i, bool rightPart, bool grey) {
  XianEvent e = event(Kind::Highlight, i);
  e.right = rightPart;
  e.flag = grey;
  return e;
}
XianEvent press(int i, float x, bool bends) {
  XianEvent e = event(Kind::Press, i);
  e.x = x;
  e.flag = bends;
  return e;
}
XianEvent pressMove(int i, float x, float offset) {
  XianEvent e = event(Kind::PressMove, i);
  e.x = x;
  e.offset = offset;
  return e;
}
XianEvent release(int i) {
  XianEvent e = event(Kind::Release, i);
  e.flag = true;
  return e;
}
XianEvent mark(int i, engine::Vec2 at, bool rolling) {
  XianEvent e = event(Kind::CrossingMark, i);
  e.x = at.x;
  e.y = at.y;
  e.flag = rolling;
  return e;
}

std::string describe(const XianEvent& e) {
  static const char* const names[] = {"Press", "PressMove", "Release",     "Highlight",  "Unhighlight",
                                      "Pluck", "Damp",      "LunzhiStart", "LunzhiStop", "CrossingMark"};
  std::ostringstream out;
  out << names[e.kind] << "(" << e.xian << " x=" << e.x << " y=" << e.y << " offset=" << e.offset << " flag=" << e.flag
      << " right=" << e.right << ")";
  return out.str();
}

std::string describe(const std::vector<XianEvent>& events) {
  std::string out;
  for (const XianEvent& e : events) out += "\n  " + describe(e);
  return out;
}

// Records the events; the stop of a tremolo that never rolled (sent for every untouched string, so
// the scene can clear its labels) is left out.
struct Recorder : XianBoardListener {
  std::vector<XianEvent> events;
  void onXianEvent(const XianEvent& e) override {
    if (e.kind == Kind::LunzhiStop && !e.flag) return;
    events.push_back(e);
  }
};

enum Phase { Began, Moved, Ended, Cancelled };

struct Step {
  Phase phase;
  std::vector<BoardTouch> touches;
};

BoardTouch touch(int id, engine::Vec2 at, engine::Vec2 previous) { return BoardTouch{id, at, previous}; }
BoardTouch touch(int id, engine::Vec2 at) { return BoardTouch{id, at, at}; }

struct Case {
  const char* name;
  bool techniques;
  std::function<void(XianBoard&)> setup;  // before the steps (strings start enabled)
  std::vector<Step> steps;
  std::vector<XianEvent> expected;
  std::function<void(const XianBoard&)> check;  // the state after the steps
};

void run(XianBoard& board, const Step& step, bool techniques, Recorder& recorder) {
  switch (step.phase) {
    case Began:
      board.touchesBegan(step.touches, kFrame, techniques, recorder);
      break;
    case Moved:
      board.touchesMoved(step.touches, kFrame, techniques, recorder);
      break;
    case Ended:
      board.touchesEnded(step.touches, kFrame, techniques, recorder);
      break;
    case Cancelled:
      board.touchesCancelled(step.touches, kFrame, recorder);
      break;
  }
}

TEST(XianBoardTest, GesturesMakeTheirEventsInOrder) {
  const float l8 = left(8).x;
  const std::vector<Case> cases = {
      {"a tap on a right part plucks it on the lift",
       false,
       nullptr,
       {{Began, {touch(1, right(5))}}, {Ended, {touch(1, right(5))}}},
       {highlight(5, true, true), highlight(5, true, false), pluck(5)},
       nullptr},
      {"a disabled string is neither greyed nor plucked, only un-greyed",
       false,
       [](XianBoard& b) { b.setEnabled(5, false); },
       {{Began, {touch(1, right(5))}}, {Ended, {touch(1, right(5))}}},
       {highlight(5, true, false)},
       nullptr},
      {"a glissando upwards plucks the strings it left, not the one it reached",
       false,
       nullptr,
       {{Began, {touch(1, right(3))}}, {Moved, {touch(1, right(7), right(3))}}},
       {highlight(3, true, true), unhighlight(3), highlight(7, true, true), pluck(3), pluck(4), pluck(5), pluck(6)},
       nullptr},
      {"a glissando downwards plucks them from the lowest string up",
       false,
       nullptr,
       {{Moved, {touch(1, right(3), right(7))}}},
       {unhighlight(7), highlight(3, true, true), pluck(4), pluck(5), pluck(6), pluck(7)},
       nullptr},
      {"a glissando skips a rolling string and a disabled one",
       false,
       [](XianBoard& b) {
         b.setLunzhiOn(4, true);
         b.setEnabled(5, false);
       },
       {{Moved, {touch(1, right(7), right(3))}}},
       {unhighlight(3), highlight(7, true, true), pluck(3), pluck(6)},
       nullptr},
      {"a press with a pluck: the string is pressed while it sounds, let go with the press",
       false,
       nullptr,
       {{Began, {touch(1, left(8))}},
        {Began, {touch(2, right(8))}},
        {Ended, {touch(2, right(8))}},
        {Ended, {touch(1, left(8))}}},
       {press(8, l8, true), highlight(8, false, true), highlight(8, true, true), highlight(8, true, false), pluck(8),
        release(8), highlight(8, false, false)},
       [](const XianBoard& b) { EXPECT_FALSE(b.xian(8).pressed); }},
      {"a pressing finger moved along the string is a vibrato from where the press began",
       false,
       nullptr,
       {{Began, {touch(1, left(8))}}, {Moved, {touch(1, left(8, 4), left(8))}}},
       {press(8, l8, true), highlight(8, false, true), pressMove(8, l8 + 4, 4), highlight(8, false, true)},
       [](const XianBoard& b) { EXPECT_TRUE(b.xian(8).pressed); }},
      {"a second finger pressing a pressed string does not bend it again",
       false,
       nullptr,
       {{Began, {touch(1, left(8))}}, {Began, {touch(2, left(8, 2))}}},
       {press(8, l8, true), highlight(8, false, true), press(8, l8 + 2, false), highlight(8, false, true)},
       nullptr},
      {"a press moved off its string lets go of it",
       false,
       nullptr,
       {{Began, {touch(1, left(8))}}, {Moved, {touch(1, left(9), left(8))}}},
       {press(8, l8, true), highlight(8, false, true), release(8), unhighlight(8), press(9, left(9).x, true),
        highlight(9, false, true)},
       [](const XianBoard& b) { EXPECT_FALSE(b.xian(8).pressed || !b.xian(9).pressed); }},
      {"a rub rolls the string under a resting finger, a mark follows, the lift ends the tremolo",
       true,
       nullptr,
       {{Began, {touch(1, right(10))}},
        {Moved, {touch(1, right(10, 10), right(10))}},
        {Ended, {touch(1, right(10, 10), right(10, 10))}}},
       {highlight(10, true, true), highlight(10, true, true), lunzhiStart(10), mark(10, right(10, 10), true),
        highlight(10, true, false), lunzhiStop(10)},
       [](const XianBoard& b) { EXPECT_FALSE(b.xian(10).lunzhiOn || b.xian(10).xuanxianOn || b.xian(10).touched); }},
      {"a slow move along a string is no rub; with techniques off a fast one is none either",
       false,
       nullptr,
       {{Moved, {touch(1, right(10, 10), right(10))}}, {Moved, {touch(2, right(12, 3), right(12))}}},
       {highlight(10, true, true), highlight(12, true, true)},
       [](const XianBoard& b) { EXPECT_FALSE(b.xian(10).lunzhiOn || b.xian(10).xuanxianOn); }},
      {"crossing onto a string with techniques on marks it where the string is",
       true,
       nullptr,
       {{Moved, {touch(1, right(4), right(3))}}},
       {unhighlight(3), highlight(4, true, true), pluck(3), mark(4, right(4), false)},
       [](const XianBoard& b) { EXPECT_TRUE(b.xian(4).xuanxianOn && b.xian(4).touched && !b.xian(3).touched); }},
      {"a lift on a string sounding under a resting finger damps it instead of plucking",
       false,
       [](XianBoard& b) { b.setBending(6, true); },
       {{Ended, {touch(1, right(6))}}},
       {highlight(6, true, false), damp(6)},
       nullptr},
      {"a lift on a rolling string plucks nothing",
       false,
       [](XianBoard& b) { b.setLunzhiOn(6, true); },
       {{Ended, {touch(1, right(6))}}},
       {highlight(6, true, false)},
       nullptr},
      {"a cancelled press lets go and plucks nothing",
       true,
       nullptr,
       {{Began, {touch(1, left(4))}},
        {Began, {touch(2, right(5))}},
        {Cancelled, {touch(1, left(4)), touch(2, right(5))}}},
       {press(4, left(4).x, true), highlight(4, false, true), highlight(5, true, true), release(4), unhighlight(4),
        unhighlight(5)},
       [](const XianBoard& b) { EXPECT_FALSE(b.xian(4).pressed || b.xian(5).touched); }},
      {"a cancelled rub ends its tremolo",
       true,
       nullptr,
       {{Moved, {touch(1, right(10, 10), right(10))}}, {Cancelled, {touch(1, right(10, 10))}}},
       {highlight(10, true, true), lunzhiStart(10), mark(10, right(10, 10), true), unhighlight(10), lunzhiStop(10)},
       [](const XianBoard& b) { EXPECT_FALSE(b.xian(10).lunzhiOn || b.xian(10).xuanxianOn); }},
  };
  for (const Case& c : cases) {
    XianBoard board;
    board.setAllEnabled(true);
    if (c.setup) c.setup(board);
    Recorder recorder;
    for (const Step& step : c.steps) run(board, step, c.techniques, recorder);
    EXPECT_EQ(recorder.events, c.expected)
        << c.name << "\nmade:" << describe(recorder.events) << "\nexpected:" << describe(c.expected);
    if (c.check) {
      SCOPED_TRACE(c.name);
      c.check(board);
    }
  }
}

TEST(XianBoardTest, EachTouchClearsOnlyTheRestItMade) {
  XianBoard board;
  board.setAllEnabled(true);
  Recorder recorder;
  board.touchesMoved({touch(1, right(15, 1), right(15)), touch(2, right(15, 2), right(15, 1))}, kFrame, true, recorder);
  board.touchesEnded({touch(1, right(15, 1))}, kFrame, true, recorder);
  EXPECT_TRUE(board.xian(15).xuanxianOn) << "finger 2 still rests on it";
  board.touchesMoved({touch(2, right(16), right(15, 2))}, kFrame, true, recorder);
  EXPECT_FALSE(board.xian(15).xuanxianOn);
  EXPECT_TRUE(board.xian(16).xuanxianOn);
  board.setEnabled(17, false);
  board.touchesMoved({touch(2, right(17), right(16))}, kFrame, true, recorder);
  EXPECT_FALSE(board.xian(16).xuanxianOn || board.xian(17).xuanxianOn) << "a disabled string takes no rest";
}

TEST(XianBoardTest, WithNoFingerLeftNothingStaysHeldRestedOrRolling) {
  XianBoard board;
  board.setAllEnabled(true);
  Recorder recorder;
  board.touchesBegan({touch(1, left(2))}, kFrame, true, recorder);
  board.touchesMoved({touch(2, right(9, 10), right(9))}, kFrame, true, recorder);
  board.setBending(11, true);
  ASSERT_TRUE(board.xian(2).pressed && board.xian(9).lunzhiOn && board.xian(9).xuanxianOn);
  recorder.events.clear();
  board.releaseEveryFinger(recorder);
  for (int i = 0; i < kXianCount; ++i) {
    const XianState& x = board.xian(i);
    EXPECT_FALSE(x.pressed || x.xuanxianOn || x.touched || x.bending || x.lunzhiOn) << "string " << i;
  }
  int unhighlights = 0;
  std::vector<XianEvent> others;
  for (const XianEvent& e : recorder.events) {
    if (e.kind == Kind::Unhighlight) {
      ++unhighlights;
    } else {
      others.push_back(e);
    }
  }
  EXPECT_EQ(unhighlights, kXianCount);
  EXPECT_EQ(others, (std::vector<XianEvent>{release(2), lunzhiStop(9)})) << describe(others);
  EXPECT_EQ(board.pressOfTouch(1), nullptr);
}

TEST(XianBoardTest, StringsOutsideTheBoardReadBlankAndIgnoreChanges) {
  XianBoard board;
  board.setAllEnabled(true);
  board.setPressed(21, true, 2.0f);
  board.setEnabled(-1, true);
  EXPECT_FALSE(board.xian(21).pressed || board.xian(21).enabled || board.xian(-1).enabled);
  EXPECT_EQ(board.xian(21).anyinPitch, 0.0f);
}

}  // namespace
