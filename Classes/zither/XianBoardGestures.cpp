// The board model's gesture recognisers: press (anxian) with its vibrato, resting finger (xuanxian),
// tremolo (huazhi / lunzhi), glissando (guazou), the lift that plucks or damps, and crossing marks.
#include <cmath>

#include "zither/XianBoard.h"

namespace {

enum Phase { Began, Moved, Ended };

XianEvent eventOf(XianEvent::Kind kind, int xian) {
  XianEvent e;
  e.kind = kind;
  e.xian = xian;
  return e;
}

}  // namespace

// --- the phases

void XianBoard::touchesBegan(const std::vector<BoardTouch>& touches, const ZitherFrame& frame, bool techniques,
                             XianBoardListener& listener) {
  anxian(touches, Began, frame, listener);
  if (techniques) howManyXianIsOn(touches, Began, frame);
}

void XianBoard::touchesMoved(const std::vector<BoardTouch>& touches, const ZitherFrame& frame, bool techniques,
                             XianBoardListener& listener) {
  if (techniques) {
    howManyXianIsOn(touches, Moved, frame);
    stopUntouchedTremolos(listener);
  }
  anxian(touches, Moved, frame, listener);
  if (techniques) {
    xuanxian(touches, Moved, frame);
    huazhi(touches, frame, listener);
  }
  guazou(touches, frame, listener);
  if (techniques) crossingMarks(touches, frame, listener);
}

void XianBoard::touchesEnded(const std::vector<BoardTouch>& touches, const ZitherFrame& frame, bool techniques,
                             XianBoardListener& listener) {
  anxian(touches, Ended, frame, listener);
  if (techniques) xuanxian(touches, Ended, frame);
  liftTouches(touches, frame, listener);
  touchesGone(touches, frame, techniques, listener);
}

void XianBoard::liftTouches(const std::vector<BoardTouch>& lifted, const ZitherFrame& frame,
                            XianBoardListener& listener) {
  for (const BoardTouch& touch : lifted) {
    const int pos = xianToTapAt(frame, touch.at);
    if (!validXian(pos)) continue;
    if (xians[pos].bending) {
      listener.onXianEvent(eventOf(XianEvent::Damp, pos));
    } else if (!xians[pos].lunzhiOn && xians[pos].enabled) {
      listener.onXianEvent(eventOf(XianEvent::Pluck, pos));
    }
  }
}

void XianBoard::touchesGone(const std::vector<BoardTouch>& touches, const ZitherFrame& frame, bool techniques,
                            XianBoardListener& listener) {
  if (!techniques) return;
  howManyXianIsOn(touches, Ended, frame);
  stopUntouchedTremolos(listener);
  crossingMarks(touches, frame, listener);
}

// A cancelled touch lets go of its press, its rest, its touch flag (and so a tremolo it rolled)
// and its highlights.
void XianBoard::touchesCancelled(const std::vector<BoardTouch>& touches, const ZitherFrame& frame,
                                 XianBoardListener& listener) {
  for (const BoardTouch& touch : touches) {
    auto press = pressOfTouch_.find(touch.id);
    if (press != pressOfTouch_.end()) {
      const int k = press->second.xian;
      pressOfTouch_.erase(press);
      if (validXian(k)) release(k, listener);
    }
    setRestOfTouch(touch.id, -1);
    const int in = xianContainingPointAt(frame, touch.at);
    if (validXian(in)) listener.onXianEvent(eventOf(XianEvent::Unhighlight, in));
    const int k = xianToTapAt(frame, touch.at);
    if (validXian(k)) xians[k].touched = false;
  }
  stopUntouchedTremolos(listener);
}

// A lift reported off the string a finger was rolling or resting on would otherwise leave its
// tremolo looping and its flags set for good.
void XianBoard::releaseEveryFinger(XianBoardListener& listener) {
  forgetEveryTouch();
  for (int i = 0; i < kXianCount; ++i) {
    xians[i].touched = false;
    xians[i].bending = false;  // no resting finger is left to damp it: the next lift plucks again
    XianEvent stop = eventOf(XianEvent::LunzhiStop, i);
    stop.flag = xians[i].lunzhiOn;
    xians[i].lunzhiOn = false;
    listener.onXianEvent(stop);
    if (xians[i].pressed) release(i, listener);
    listener.onXianEvent(eventOf(XianEvent::Unhighlight, i));
  }
}

// --- the recognisers

void XianBoard::release(int k, XianBoardListener& listener) {
  XianEvent e = eventOf(XianEvent::Release, k);
  e.flag = xians[k].pressed;
  xians[k].pressed = false;
  listener.onXianEvent(e);
}

void XianBoard::highlight(const ZitherFrame& frame, int k, float x, bool grey, XianBoardListener& listener) {
  XianEvent e = eventOf(XianEvent::Highlight, k);
  e.flag = grey;
  e.right = frame.bridgeXOf(k) <= x;
  listener.onXianEvent(e);
}

void XianBoard::press(int touchId, int k, float x, XianBoardListener& listener) {
  const bool wasPressed = xians[k].pressed;
  xians[k].pressed = true;
  auto held = pressOfTouch_.find(touchId);
  XianEvent e = eventOf(XianEvent::Press, k);
  e.x = x;
  if (held == pressOfTouch_.end() || held->second.xian != k) {
    pressOfTouch_[touchId] = Press{k, x};
    e.flag = !wasPressed;
  } else {
    e.kind = XianEvent::PressMove;
    e.offset = x - held->second.startX;
  }
  listener.onXianEvent(e);
}

void XianBoard::anxian(const std::vector<BoardTouch>& touches, int phase, const ZitherFrame& frame,
                       XianBoardListener& listener) {
  for (const BoardTouch& touch : touches) {
    const int onCur = xianIsOnAt(frame, touch.at);
    const int inCur = xianContainingPointAt(frame, touch.at);
    if (phase == Moved) {
      const int onPrev = xianIsOnAt(frame, touch.previous);
      const int inPrev = xianContainingPointAt(frame, touch.previous);
      if (onCur != onPrev && validXian(onPrev)) {
        pressOfTouch_.erase(touch.id);
        release(onPrev, listener);
      }
      // Both parts: the finger may have left from either side of the bridge.
      if (inCur != inPrev && validXian(inPrev)) listener.onXianEvent(eventOf(XianEvent::Unhighlight, inPrev));
    }
    if (phase == Ended) {
      pressOfTouch_.erase(touch.id);
      if (validXian(onCur)) release(onCur, listener);
      if (validXian(inCur)) highlight(frame, inCur, touch.at.x, false, listener);
    }
    if (phase == Began || phase == Moved) {
      if (validXian(onCur) && xians[onCur].enabled) press(touch.id, onCur, touch.at.x, listener);
      if (validXian(inCur) && xians[inCur].enabled) highlight(frame, inCur, touch.at.x, true, listener);
    }
  }
}

void XianBoard::xuanxian(const std::vector<BoardTouch>& touches, int phase, const ZitherFrame& frame) {
  for (const BoardTouch& touch : touches) {
    if (phase == Ended) {
      setRestOfTouch(touch.id, -1);  // only the rest this touch made
    } else if (phase == Moved) {
      const int k = xianToTapAt(frame, touch.at);
      setRestOfTouch(touch.id, validXian(k) && xians[k].enabled ? k : -1);
    }
  }
}

// A finger moving along one string's right part faster than the threshold (or on a rolling string)
// rolls it.
void XianBoard::huazhi(const std::vector<BoardTouch>& touches, const ZitherFrame& frame, XianBoardListener& listener) {
  for (const BoardTouch& touch : touches) {
    const int k = xianToTapAt(frame, touch.at);
    if (!validXian(k) || k != xianToTapAt(frame, touch.previous)) continue;
    const bool rubbing = std::fabs(touch.at.x - touch.previous.x) > kHuazhiThreshold || xians[k].lunzhiOn;
    if (!rubbing || xians[k].lunzhiOn || !xians[k].enabled) continue;
    xians[k].lunzhiOn = true;
    listener.onXianEvent(eventOf(XianEvent::LunzhiStart, k));
  }
}

// Glissando: a finger moving across the right parts plucks each string it leaves, not the one it
// reached; from the lowest string up, whichever way it moved.
void XianBoard::guazou(const std::vector<BoardTouch>& touches, const ZitherFrame& frame, XianBoardListener& listener) {
  for (const BoardTouch& touch : touches) {
    const int k = xianToTapAt(frame, touch.at);
    const int m = xianToTapAt(frame, touch.previous);
    if (!validXian(k) || !validXian(m) || k == m) continue;
    const int first = m < k ? m : k + 1;
    const int last = m < k ? k - 1 : m;
    for (int j = first; j <= last; ++j) {
      if (!xians[j].lunzhiOn && xians[j].enabled) listener.onXianEvent(eventOf(XianEvent::Pluck, j));
    }
  }
}

void XianBoard::howManyXianIsOn(const std::vector<BoardTouch>& touches, int phase, const ZitherFrame& frame) {
  for (const BoardTouch& touch : touches) {
    const int k = xianToTapAt(frame, touch.at);
    const int m = xianToTapAt(frame, touch.previous);
    if (phase == Moved && k != m && validXian(m)) xians[m].touched = false;
    if (phase == Ended && validXian(k)) xians[k].touched = false;
    if ((phase == Began || phase == Moved) && validXian(k)) xians[k].touched = true;
  }
}

void XianBoard::stopUntouchedTremolos(XianBoardListener& listener) {
  for (int i = 0; i < kXianCount; ++i) {
    if (xians[i].touched) continue;
    XianEvent stop = eventOf(XianEvent::LunzhiStop, i);
    stop.flag = xians[i].lunzhiOn;
    xians[i].lunzhiOn = false;
    listener.onXianEvent(stop);
  }
}

void XianBoard::crossingMarks(const std::vector<BoardTouch>& touches, const ZitherFrame& frame,
                              XianBoardListener& listener) {
  for (const BoardTouch& touch : touches) {
    const int k = xianToTapAt(frame, touch.at);
    if (!validXian(k)) continue;
    const bool rolling = xians[k].lunzhiOn;
    if (!rolling && k == xianToTapAt(frame, touch.previous)) continue;
    XianEvent mark = eventOf(XianEvent::CrossingMark, k);
    mark.x = touch.at.x;
    mark.y = touch.at.y;
    mark.flag = rolling;
    listener.onXianEvent(mark);
  }
}
