// Touch gestures of the instrument: the multi-touch handlers (cancels included) with their gates, and the
// recognisers of press, resting finger, tremolo, finger tracking, crossing marks, glissando and scrolling.
#include "zither/ZitherScene_iPhone.h"

#include <cmath>
#include <random>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"

namespace {

const char* const kTag = "zither";
constexpr int kCrossingMarkZ = 1499;
constexpr float kCrossingMarkScale = 0.3f;
const char* const kReleaseWhenNoTouchKey = "releaseWhenNoTouch";

// Jitter of the tremolo marks; any uniform source serves.
std::minstd_rand& markRandom() {
  static std::minstd_rand random(std::random_device{}());
  return random;
}

}  // namespace

bool ZitherScene_iPhone::isDemonstrating() const { return teaching && teachingMode == kTeachingDemonstration; }
bool ZitherScene_iPhone::isPractising() const { return teaching && teachingMode == kTeachingPractice; }

// --- handlers

void ZitherScene_iPhone::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event*) {
  if (isMoreMenuShow()) {
    moreMenuTouch = 1;
    return;
  }
  if (isDemonstrating()) return;
  if (engine::Node* thumb = getChildByTag(kScrollThumbTag)) {
    const engine::Rect thumbArea(0, 0, thumb->getContentSize().width, thumb->getContentSize().height);
    for (engine::Touch* touch : touches) {
      const engine::Vec2 p = thumb->convertTouchToNodeSpace(touch);
      engine::log(kTag, "touch location : (%f, %f)", p.x, p.y);
      if (thumbArea.containsPoint(p)) {
        scrollButton = thumb;
        engine::log(kTag, "***scroll button");
      }
    }
  }
  if (scrollButton == nullptr) grabScrollStrip(touches);
  if (scrollButton == nullptr) {
    const ZitherFrame frame = currentFrame();
    anxianWithEvent(touches, TouchBegan, frame);
    if (isSkill) howManyXianIsOn(touches, TouchBegan, frame);
  }
}

void ZitherScene_iPhone::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event*) {
  if (isMoreMenuShow() || isDemonstrating()) return;
  const ZitherFrame frame = currentFrame();
  if (scrollButton == nullptr) {
    if (isSkill) {
      howManyXianIsOn(touches, TouchMoved, frame);
      stopUntouchedTremolos();
    }
    anxianWithEvent(touches, TouchMoved, frame);
    if (isSkill) {
      xuanxianWithEvent(touches, TouchMoved, frame);
      huazhiWithEvent(touches, TouchMoved, frame);
    }
    guazouWithEvent(touches, frame);
  } else {
    for (engine::Touch* touch : touches) dragScrollThumb(touch->getLocationInView());
  }
  if (isSkill && scrollButton == nullptr) XianLunAction(touches, frame);
}

void ZitherScene_iPhone::onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) {
  if (isMoreMenuShow()) {
    if (moreMenuTouch == 1) {
      moreMenuTouch = 0;
      hideMoreMenu(nullptr);
    }
  } else if (!isDemonstrating()) {
    endTouchesOnStrings(touches, currentFrame());
  }
  letGoWhenNoTouchIsLeft(touches, event);
}

void ZitherScene_iPhone::onTouchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* event) {
  if (isMoreMenuShow()) {
    moreMenuTouch = 0;  // the touch never ends here: the pop-up stays
  } else if (!isDemonstrating()) {
    cancelTouchesOnStrings(touches);
  }
  letGoWhenNoTouchIsLeft(touches, event);
}

void ZitherScene_iPhone::letGoWhenNoTouchIsLeft(const std::vector<engine::Touch*>& touches, engine::Event* event) {
  // The demonstration holds its own presses; everything else is let go with the last finger.
  if (isDemonstrating()) return;
  if (lastTouchesEnded(touches, event)) {
    unschedule(kReleaseWhenNoTouchKey);
    releaseEveryFinger();
    return;
  }
  // The fingers still down may end on a menu button, whose touch never reaches these handlers:
  // watch for the moment no touch is left, so a string they leave held is let go then.
  schedule(
      [this](float) {
        if (engine::Director::getInstance()->getEventDispatcher()->activeTouchCount() != 0) return;
        if (!isDemonstrating()) releaseEveryFinger();
        unschedule(kReleaseWhenNoTouchKey);  // last: it ends this callback
      },
      kReleaseWhenNoTouchKey);
}

void ZitherScene_iPhone::endTouchesOnStrings(const std::vector<engine::Touch*>& touches, const ZitherFrame& frame) {
  if (scrollButton == nullptr) {
    anxianWithEvent(touches, TouchEnded, frame);
    if (isSkill) {
      xuanxianWithEvent(touches, TouchEnded, frame);
      huazhiWithEvent(touches, TouchEnded, frame);
    }
  }
  for (engine::Touch* touch : touches) {
    const int pos = xianToTapAt(frame, touch->getLocationInView());
    if (validXian(pos) && scrollButton == nullptr) {
      if (boardModel.xian(pos).bending) {
        stopXianActiongWithIndex(pos);
      } else if (!boardModel.xian(pos).lunzhiOn) {
        startXianActionWithIndex(pos);
      }
    }
    if (scrollButton != nullptr) {
      dragScrollThumb(touch->getLocationInView());
      scrollButton = nullptr;
    }
  }
  if (isSkill) {
    howManyXianIsOn(touches, TouchEnded, frame);
    stopUntouchedTremolos();
    XianLunAction(touches, frame);
  }
}

// A cancelled touch lets go of its press, its rest, its touch flag (and so a tremolo it rolled)
// and its highlights, and plucks nothing; a scroll drag it made ends where the thumb is.
void ZitherScene_iPhone::cancelTouchesOnStrings(const std::vector<engine::Touch*>& touches) {
  if (scrollButton != nullptr) {
    scrollButton = nullptr;
    return;
  }
  const ZitherFrame frame = currentFrame();
  for (engine::Touch* touch : touches) {
    const engine::Vec2 cur = touch->getLocationInView();
    if (const XianBoard::Press* press = boardModel.pressOfTouch(touch->getID())) {
      const int k = press->xian;
      boardModel.forgetPressOfTouch(touch->getID());
      if (validXian(k)) releaseXian(k);
    }
    boardModel.setRestOfTouch(touch->getID(), -1);
    const int in = xianContainingPointAt(frame, cur);
    if (validXian(in)) {
      setXianWithTag(kLeftPartTagBase + in, false);
      setXianWithTag(kRightPartTagBase + in, false);
    }
    const int k = xianToTapAt(frame, cur);
    if (validXian(k)) boardModel.setTouched(k, false);
  }
  stopUntouchedTremolos();
}

bool ZitherScene_iPhone::lastTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) const {
  // The dispatcher still counts the ending touches (those a menu took included) while this runs.
  size_t ending = touches.size();
  if (auto* touchEvent = dynamic_cast<engine::EventTouch*>(event)) ending = touchEvent->getTouches().size();
  return engine::Director::getInstance()->getEventDispatcher()->activeTouchCount() <= ending;
}

// With no finger left on the screen nothing may stay held: a lift reported off the string a finger
// was rolling or resting on would otherwise leave its tremolo looping and its flags set for good.
void ZitherScene_iPhone::releaseEveryFinger() {
  boardModel.forgetEveryTouch();  // and so every rest
  for (int i = 0; i < kXianCount; ++i) {
    boardModel.setTouched(i, false);
    boardModel.setBending(i, false);  // no resting finger is left to damp it: the next lift plucks again
    stopLunZhiWithIndex(i);
    boardModel.setLunzhiOn(i, false);
    stopYinjieLun(i);
    if (boardModel.xian(i).pressed) releaseXian(i);
    setXianWithTag(kLeftPartTagBase + i, false);
    setXianWithTag(kRightPartTagBase + i, false);
  }
}

void ZitherScene_iPhone::stopUntouchedTremolos() {
  for (int i = 0; i < kXianCount; ++i) {
    if (boardModel.xian(i).touched) continue;
    stopLunZhiWithIndex(i);
    boardModel.setLunzhiOn(i, false);
    stopYinjieLun(i);
  }
}

void ZitherScene_iPhone::dragScrollThumb(const engine::Vec2& viewPoint) {
  if (scrollButton == nullptr) return;  // the thumb, held by a touch
  placeThumbAndScroll(engine::Director::getInstance()->getWinSize().height - viewPoint.y);
}

// --- recognisers

void ZitherScene_iPhone::releaseXian(int k) {
  const bool wasPressed = boardModel.xian(k).pressed;
  boardModel.setPressed(k, false, semitoneFactor(yin_int[k]));
  setXianWithTag(kLeftPartTagBase + k, false);
  setSparkWithIndex(k, false, 0);
  if (wasPressed) bendXian(k, false);
}

void ZitherScene_iPhone::highlightXian(const ZitherFrame& frame, int k, float x, bool grey) {
  const bool rightPart = frame.bridgeXOf(k) <= x;
  setXianWithTag((rightPart ? kRightPartTagBase : kLeftPartTagBase) + k, grey);
}

void ZitherScene_iPhone::anxianWithEvent(const std::vector<engine::Touch*>& touches, TouchState state,
                                         const ZitherFrame& frame) {
  for (engine::Touch* touch : touches) {
    const engine::Vec2 cur = touch->getLocationInView();
    const engine::Vec2 prev = touch->getPreviousLocationInView();
    const int onCur = xianIsOnAt(frame, cur);
    const int inCur = xianContainingPointAt(frame, cur);
    if (state == TouchMoved) {
      const int onPrev = xianIsOnAt(frame, prev);
      const int inPrev = xianContainingPointAt(frame, prev);
      if (onCur != onPrev && validXian(onPrev)) {
        boardModel.forgetPressOfTouch(touch->getID());
        releaseXian(onPrev);
      }
      if (inCur != inPrev && validXian(inPrev)) {
        // Both parts: the finger may have left from either side of the bridge.
        setXianWithTag(kLeftPartTagBase + inPrev, false);
        setXianWithTag(kRightPartTagBase + inPrev, false);
      }
    }
    if (state == TouchEnded) {
      boardModel.forgetPressOfTouch(touch->getID());
      if (validXian(onCur)) releaseXian(onCur);
      if (validXian(inCur)) highlightXian(frame, inCur, cur.x, false);
    }
    if (state == TouchBegan || state == TouchMoved) {
      if (validXian(onCur) && boardModel.xian(onCur).enabled) pressXian(touch->getID(), onCur, cur.x);
      if (validXian(inCur) && boardModel.xian(inCur).enabled) highlightXian(frame, inCur, cur.x, true);
    }
  }
}

void ZitherScene_iPhone::holdXianPressed(int k, float x) {
  boardModel.setPressed(k, true, semitoneFactor(anyin_int[k]));
  setSparkWithIndex(k, true, x);
}

void ZitherScene_iPhone::pressXian(int touchId, int k, float x) {
  const bool wasPressed = boardModel.xian(k).pressed;
  holdXianPressed(k, x);
  const XianBoard::Press* press = boardModel.pressOfTouch(touchId);
  if (press == nullptr || press->xian != k) {
    boardModel.setPressOfTouch(touchId, k, x);
    if (!wasPressed) bendXian(k, true);
  } else {
    vibratoXian(k, x - press->startX);
  }
}

void ZitherScene_iPhone::xuanxianWithEvent(const std::vector<engine::Touch*>& touches, TouchState state,
                                           const ZitherFrame& frame) {
  for (engine::Touch* touch : touches) {
    if (state == TouchEnded) {
      boardModel.setRestOfTouch(touch->getID(), -1);  // only the rest this touch made
    } else if (state == TouchMoved) {
      const int k = xianToTapAt(frame, touch->getLocationInView());
      boardModel.setRestOfTouch(touch->getID(), validXian(k) && boardModel.xian(k).enabled ? k : -1);
    }
  }
}

void ZitherScene_iPhone::huazhiWithEvent(const std::vector<engine::Touch*>& touches, TouchState state,
                                         const ZitherFrame& frame) {
  if (state != TouchMoved) return;
  for (engine::Touch* touch : touches) {
    if (isHuazhiWithTouch(touch, frame)) lunzhiWithIndex(xianToTapAt(frame, touch->getLocationInView()));
  }
}

void ZitherScene_iPhone::guazouWithEvent(const std::vector<engine::Touch*>& touches, const ZitherFrame& frame) {
  for (engine::Touch* touch : touches) {
    const int k = xianToTapAt(frame, touch->getLocationInView());
    const int m = xianToTapAt(frame, touch->getPreviousLocationInView());
    if (!validXian(k) || !validXian(m)) continue;
    // The strings the finger has left, in the order it crossed them; not the one it reached.
    if (m < k) {
      for (int j = m; j < k; ++j)
        if (!boardModel.xian(j).lunzhiOn) startXianActionWithIndex(j);
    } else if (k < m) {
      for (int j = k + 1; j <= m; ++j)
        if (!boardModel.xian(j).lunzhiOn) startXianActionWithIndex(j);
    }
  }
}

bool ZitherScene_iPhone::isHuazhiWithTouch(const engine::Touch* touch, const ZitherFrame& frame) const {
  const engine::Vec2 cur = touch->getLocationInView();
  const engine::Vec2 prev = touch->getPreviousLocationInView();
  const int k = xianToTapAt(frame, cur);
  if (!validXian(k) || k != xianToTapAt(frame, prev)) return false;
  return std::fabs(cur.x - prev.x) > huazhiThreshold || boardModel.xian(k).lunzhiOn;
}

void ZitherScene_iPhone::howManyXianIsOn(const std::vector<engine::Touch*>& touches, TouchState state,
                                         const ZitherFrame& frame) {
  for (engine::Touch* touch : touches) {
    const int k = xianToTapAt(frame, touch->getLocationInView());
    const int m = xianToTapAt(frame, touch->getPreviousLocationInView());
    if (state == TouchMoved && k != m && validXian(m)) boardModel.setTouched(m, false);
    if (state == TouchEnded && validXian(k)) boardModel.setTouched(k, false);
    if ((state == TouchBegan || state == TouchMoved) && validXian(k)) boardModel.setTouched(k, true);
  }
}

void ZitherScene_iPhone::XianLunAction(const std::vector<engine::Touch*>& touches, const ZitherFrame& frame) {
  const float winHeight = frame.winHeight;
  for (engine::Touch* touch : touches) {
    const engine::Vec2 cur = touch->getLocationInView();
    const int k = xianToTapAt(frame, cur);
    if (!validXian(k)) continue;
    if (boardModel.xian(k).lunzhiOn) {
      // On a rolling string the mark follows the finger, a few units up or down at random.
      const int d = std::uniform_int_distribution<int>(0, 4)(markRandom());
      const int s = std::uniform_int_distribution<int>(0, 1)(markRandom()) == 0 ? 1 : -1;
      const int j = static_cast<int>(winHeight - cur.y + static_cast<float>(d * s));
      addCrossingMark(engine::Vec2(cur.x, static_cast<float>(j)));
    } else if (k != xianToTapAt(frame, touch->getPreviousLocationInView())) {
      addCrossingMark(engine::Vec2(cur.x, frame.screenYOf(k)));
    }
  }
}

void ZitherScene_iPhone::addCrossingMark(const engine::Vec2& at) {
  engine::Sprite* mark = engine::Sprite::create("yan_ipad.png");
  if (mark == nullptr) return;
  mark->setScale(kCrossingMarkScale);
  mark->setPosition(at);
  addChild(mark, kCrossingMarkZ);
  mark->runAction(
      engine::Sequence::create(engine::DelayTime::create(0.4f), engine::FadeOut::create(0.7f),
                               engine::CallFuncN::create([this](engine::Node* node) { removeSprite(node); })));
}
