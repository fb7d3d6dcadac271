// Touches and the listener factories.
#include "engine/Touch.h"

#include "engine/EventListener.h"

namespace engine {

Touch::Touch(int id, const Vec2& viewPosition, float viewHeight)
    : id_(id), start_(viewPosition), previous_(viewPosition), current_(viewPosition), viewHeight_(viewHeight) {}

void Touch::moveTo(const Vec2& viewPosition) {
  previous_ = current_;
  current_ = viewPosition;
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
  auto* listener = new EventListenerTouchOneByOne();
  listener->autorelease();
  return listener;
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone() const {
  EventListenerTouchOneByOne* copy = create();
  copy->onTouchBegan = onTouchBegan;
  copy->onTouchMoved = onTouchMoved;
  copy->onTouchEnded = onTouchEnded;
  copy->onTouchCancelled = onTouchCancelled;
  copy->swallow_ = swallow_;
  return copy;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
  auto* listener = new EventListenerTouchAllAtOnce();
  listener->autorelease();
  return listener;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::clone() const {
  EventListenerTouchAllAtOnce* copy = create();
  copy->onTouchesBegan = onTouchesBegan;
  copy->onTouchesMoved = onTouchesMoved;
  copy->onTouchesEnded = onTouchesEnded;
  copy->onTouchesCancelled = onTouchesCancelled;
  return copy;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
  auto* listener = new EventListenerKeyboard();
  listener->autorelease();
  return listener;
}

EventListenerKeyboard* EventListenerKeyboard::clone() const {
  EventListenerKeyboard* copy = create();
  copy->onKeyPressed = onKeyPressed;
  copy->onKeyReleased = onKeyReleased;
  return copy;
}

}  // namespace engine
