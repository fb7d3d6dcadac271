// Action base classes: targets, interval progress with the time epsilon, instant actions.
#include "engine/Action.h"

#include <algorithm>

#include "engine/Log.h"

namespace engine {

void Action::startWithTarget(Node* target) {
  target_ = target;
  originalTarget_ = target;
}

void Action::stop() { target_ = nullptr; }

bool ActionInterval::initWithDuration(float duration) {
  if (duration < 0) {
    logWarning("Action", "negative duration %f taken as 0", static_cast<double>(duration));
    duration = 0;
  }
  duration_ = duration;
  elapsed_ = 0;
  return true;
}

void ActionInterval::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  elapsed_ = 0;
}

void ActionInterval::step(float dt) {
  elapsed_ += dt;
  double t = duration_ > 0 ? elapsed_ / duration_ : 1.0;
  if (elapsed_ + kActionTimeEpsilon >= duration_) t = 1.0;
  update(static_cast<float>(std::min(1.0, std::max(0.0, t))));
}

bool ActionInterval::isDone() const { return elapsed_ + kActionTimeEpsilon >= duration_; }

void ActionInstant::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  done_ = false;
}

void ActionInstant::step(float) {
  done_ = true;
  update(1);
}

}  // namespace engine
