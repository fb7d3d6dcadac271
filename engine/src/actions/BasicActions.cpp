// Interval actions on one property (move, fade, scale, rotate, delay) and the instant ones
// (callbacks, remove-self). Each lands exactly on its end value at progress 1.
#include <cmath>

#include "engine/Actions.h"
#include "engine/Node.h"

namespace engine {
namespace {

template <typename T>
T* autoreleased(T* action) {
  action->autorelease();
  return action;
}

}  // namespace

// --- MoveBy / MoveTo

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
  auto* a = new MoveBy();
  a->initWithDuration(duration);
  a->delta_ = delta;
  return autoreleased(a);
}

MoveBy* MoveBy::clone() const { return create(duration_, delta_); }

void MoveBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target->getPosition();
}

void MoveBy::update(float t) {
  if (target_) target_->setPosition(start_ + delta_ * t);
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
  auto* a = new MoveTo();
  a->initWithDuration(duration);
  a->end_ = position;
  return autoreleased(a);
}

MoveTo* MoveTo::clone() const { return create(duration_, end_); }

void MoveTo::startWithTarget(Node* target) {
  MoveBy::startWithTarget(target);
  delta_ = end_ - start_;
}

void MoveTo::update(float t) {
  if (!target_) return;
  if (t >= 1) {
    target_->setPosition(end_);
  } else {
    MoveBy::update(t);
  }
}

// --- fades

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
  auto* a = new FadeTo();
  a->initWithDuration(duration);
  a->to_ = opacity;
  return autoreleased(a);
}

FadeTo* FadeTo::clone() const { return create(duration_, to_); }

void FadeTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  from_ = target->getOpacity();
}

void FadeTo::update(float t) {
  if (!target_) return;
  if (t >= 1) {
    target_->setOpacity(to_);
    return;
  }
  const float value = from_ + (static_cast<float>(to_) - from_) * t;
  target_->setOpacity(static_cast<uint8_t>(std::lround(value)));
}

FadeIn* FadeIn::create(float duration) {
  auto* a = new FadeIn();
  a->initWithDuration(duration);
  a->to_ = 255;
  return autoreleased(a);
}

FadeIn* FadeIn::clone() const { return create(duration_); }

FadeOut* FadeOut::create(float duration) {
  auto* a = new FadeOut();
  a->initWithDuration(duration);
  a->to_ = 0;
  return autoreleased(a);
}

FadeOut* FadeOut::clone() const { return create(duration_); }

// --- scale, rotate, delay

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
  auto* a = new ScaleTo();
  a->initWithDuration(duration);
  a->endX_ = scaleX;
  a->endY_ = scaleY;
  return autoreleased(a);
}

ScaleTo* ScaleTo::clone() const { return create(duration_, endX_, endY_); }

void ScaleTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  startX_ = target->getScaleX();
  startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
  if (!target_) return;
  if (t >= 1) {
    target_->setScale(endX_, endY_);
  } else {
    target_->setScale(startX_ + (endX_ - startX_) * t, startY_ + (endY_ - startY_) * t);
  }
}

RotateBy* RotateBy::create(float duration, float deltaAngle) {
  auto* a = new RotateBy();
  a->initWithDuration(duration);
  a->delta_ = deltaAngle;
  return autoreleased(a);
}

RotateBy* RotateBy::clone() const { return create(duration_, delta_); }

void RotateBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target->getRotation();
}

void RotateBy::update(float t) {
  if (target_) target_->setRotation(start_ + delta_ * t);
}

DelayTime* DelayTime::create(float duration) {
  auto* a = new DelayTime();
  a->initWithDuration(duration);
  return autoreleased(a);
}

DelayTime* DelayTime::clone() const { return create(duration_); }

// --- instant actions

CallFunc* CallFunc::create(std::function<void()> function) {
  auto* a = new CallFunc();
  a->function_ = std::move(function);
  return autoreleased(a);
}

CallFunc* CallFunc::clone() const { return create(function_); }

void CallFunc::update(float) {
  if (function_) function_();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> function) {
  auto* a = new CallFuncN();
  a->function_ = std::move(function);
  return autoreleased(a);
}

CallFuncN* CallFuncN::clone() const { return create(function_); }

void CallFuncN::update(float) {
  if (function_ && target_) function_(target_);
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
  auto* a = new RemoveSelf();
  a->cleanup_ = cleanup;
  return autoreleased(a);
}

RemoveSelf* RemoveSelf::clone() const { return create(cleanup_); }

void RemoveSelf::update(float) {
  if (target_) target_->removeFromParentAndCleanup(cleanup_);
}

}  // namespace engine
