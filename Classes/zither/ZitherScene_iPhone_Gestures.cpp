// Touch gestures of the instrument: the multi-touch handlers (cancels included) with their gates and the
// scroll thumb; the board model recognises the gestures, and the scene draws and sounds its events.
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

namespace {

std::vector<BoardTouch> boardTouchesOf(const std::vector<engine::Touch*>& touches) {
  std::vector<BoardTouch> out;
  out.reserve(touches.size());
  for (const engine::Touch* touch : touches) {
    out.push_back(BoardTouch{touch->getID(), touch->getLocationInView(), touch->getPreviousLocationInView()});
  }
  return out;
}

}  // namespace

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
    gestureFrame = currentFrame();
    boardModel.touchesBegan(boardTouchesOf(touches), gestureFrame, isSkill, *this);
  }
}

void ZitherScene_iPhone::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event*) {
  if (isMoreMenuShow() || isDemonstrating()) return;
  if (scrollButton == nullptr) {
    gestureFrame = currentFrame();
    boardModel.touchesMoved(boardTouchesOf(touches), gestureFrame, isSkill, *this);
  } else {
    for (engine::Touch* touch : touches) dragScrollThumb(touch->getLocationInView());
  }
}

void ZitherScene_iPhone::onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) {
  if (isMoreMenuShow()) {
    if (moreMenuTouch == 1) {
      moreMenuTouch = 0;
      hideMoreMenu(nullptr);
    }
  } else if (!isDemonstrating()) {
    endTouchesOnStrings(touches);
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

void ZitherScene_iPhone::endTouchesOnStrings(const std::vector<engine::Touch*>& touches) {
  gestureFrame = currentFrame();
  const std::vector<BoardTouch> ending = boardTouchesOf(touches);
  if (scrollButton == nullptr) {
    boardModel.touchesEnded(ending, gestureFrame, isSkill, *this);
    return;
  }
  // The first ending touch lets go of the scroll thumb where it is; the others lift as fingers do.
  dragScrollThumb(touches.front()->getLocationInView());
  scrollButton = nullptr;
  boardModel.liftTouches(std::vector<BoardTouch>(ending.begin() + 1, ending.end()), gestureFrame, *this);
  boardModel.touchesGone(ending, gestureFrame, isSkill, *this);
}

// A cancelled touch lets go of what it held and plucks nothing; a scroll drag it made ends where the
// thumb is.
void ZitherScene_iPhone::cancelTouchesOnStrings(const std::vector<engine::Touch*>& touches) {
  if (scrollButton != nullptr) {
    scrollButton = nullptr;
    return;
  }
  gestureFrame = currentFrame();
  boardModel.touchesCancelled(boardTouchesOf(touches), gestureFrame, *this);
}

bool ZitherScene_iPhone::lastTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) const {
  // The dispatcher still counts the ending touches (those a menu took included) while this runs.
  size_t ending = touches.size();
  if (auto* touchEvent = dynamic_cast<engine::EventTouch*>(event)) ending = touchEvent->getTouches().size();
  return engine::Director::getInstance()->getEventDispatcher()->activeTouchCount() <= ending;
}

// With no finger left on the screen nothing may stay held.
void ZitherScene_iPhone::releaseEveryFinger() { boardModel.releaseEveryFinger(*this); }

void ZitherScene_iPhone::dragScrollThumb(const engine::Vec2& viewPoint) {
  if (scrollButton == nullptr) return;  // the thumb, held by a touch
  placeThumbAndScroll(engine::Director::getInstance()->getWinSize().height - viewPoint.y);
}

// --- the board model's events, drawn and sounded

void ZitherScene_iPhone::onXianEvent(const XianEvent& e) {
  const int k = e.xian;
  switch (e.kind) {
    case XianEvent::Press:
      holdXianPressed(k, e.x);
      if (e.flag) bendXian(k, true);
      break;
    case XianEvent::PressMove:
      holdXianPressed(k, e.x);
      vibratoXian(k, e.offset);
      break;
    case XianEvent::Release:
      showReleasedXian(k, e.flag);
      break;
    case XianEvent::Highlight:
      setXianWithTag((e.right ? kRightPartTagBase : kLeftPartTagBase) + k, e.flag);
      break;
    case XianEvent::Unhighlight:
      setXianWithTag(kLeftPartTagBase + k, false);
      setXianWithTag(kRightPartTagBase + k, false);
      break;
    case XianEvent::Pluck:
      startXianActionWithIndex(k);
      break;
    case XianEvent::Damp:
      stopXianActiongWithIndex(k);
      break;
    case XianEvent::LunzhiStart:
      playLunzhi(k);
      break;
    case XianEvent::LunzhiStop:
      if (e.flag) endLunzhi(k);
      stopYinjieLun(k);
      break;
    case XianEvent::CrossingMark:
      if (e.flag) {
        // On a rolling string the mark follows the finger, a few units up or down at random.
        const int d = std::uniform_int_distribution<int>(0, 4)(markRandom());
        const int s = std::uniform_int_distribution<int>(0, 1)(markRandom()) == 0 ? 1 : -1;
        const int j = static_cast<int>(gestureFrame.winHeight - e.y + static_cast<float>(d * s));
        addCrossingMark(engine::Vec2(e.x, static_cast<float>(j)));
      } else {
        addCrossingMark(engine::Vec2(e.x, gestureFrame.screenYOf(k)));
      }
      break;
  }
}

void ZitherScene_iPhone::releaseXian(int k) {
  const bool wasPressed = boardModel.xian(k).pressed;
  boardModel.setPressed(k, false, semitoneFactor(yin_int[k]));
  showReleasedXian(k, wasPressed);
}

void ZitherScene_iPhone::showReleasedXian(int k, bool wasPressed) {
  boardModel.setAnyinPitch(k, semitoneFactor(yin_int[k]));
  setXianWithTag(kLeftPartTagBase + k, false);
  setSparkWithIndex(k, false, 0);
  if (wasPressed) bendXian(k, false);
}

void ZitherScene_iPhone::holdXianPressed(int k, float x) {
  boardModel.setPressed(k, true, semitoneFactor(anyin_int[k]));
  setSparkWithIndex(k, true, x);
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
