// Sequence, Spawn, Repeat and RepeatForever. Composites drive their parts by absolute time, so
// time left over when one part ends goes to the next and the whole lands on the exact frame.
#include <algorithm>

#include "engine/Actions.h"
#include "engine/Log.h"
#include "engine/Node.h"

namespace engine {
namespace {

bool validParts(const char* what, const std::vector<FiniteTimeAction*>& actions) {
  if (actions.empty()) {
    logWarning("Action", "%s refused: no actions", what);
    return false;
  }
  if (std::find(actions.begin(), actions.end(), nullptr) != actions.end()) {
    logWarning("Action", "%s refused: a null action in the list", what);
    return false;
  }
  return true;
}

}  // namespace

// --- Sequence

Sequence* Sequence::createWithVector(const std::vector<FiniteTimeAction*>& actions) {
  if (!validParts("Sequence", actions)) return nullptr;
  auto* s = new Sequence();
  s->parts_.reserve(actions.size());
  double total = 0;
  for (FiniteTimeAction* a : actions) {
    a->retain();
    total += a->getDuration();
    s->parts_.push_back(Part{a, total});
  }
  s->initWithDuration(static_cast<float>(total));
  s->autorelease();
  return s;
}

Sequence::~Sequence() {
  for (const Part& p : parts_) p.action->release();
}

Sequence* Sequence::clone() const {
  std::vector<FiniteTimeAction*> copies;
  copies.reserve(parts_.size());
  for (const Part& p : parts_) copies.push_back(p.action->clone());
  return createWithVector(copies);
}

void Sequence::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  current_ = 0;
  currentStarted_ = false;
}

void Sequence::stop() {
  if (currentStarted_ && current_ < parts_.size()) parts_[current_].action->stop();
  currentStarted_ = false;
  ActionInterval::stop();
}

void Sequence::update(float t) {
  const double now = t >= 1 ? parts_.back().end : t * static_cast<double>(duration_);
  while (current_ < parts_.size() && target_) {
    FiniteTimeAction* part = parts_[current_].action;
    if (!currentStarted_) {
      part->startWithTarget(target_);
      currentStarted_ = true;
    }
    const double start = current_ == 0 ? 0.0 : parts_[current_ - 1].end;
    if (t >= 1 || now + kActionTimeEpsilon >= parts_[current_].end) {
      part->update(1);
      part->stop();
      currentStarted_ = false;
      ++current_;
      continue;
    }
    part->update(static_cast<float>((now - start) / part->getDuration()));
    break;
  }
}

// --- Spawn

Spawn* Spawn::createWithVector(const std::vector<FiniteTimeAction*>& actions) {
  if (!validParts("Spawn", actions)) return nullptr;
  auto* s = new Spawn();
  s->parts_.reserve(actions.size());
  float longest = 0;
  for (FiniteTimeAction* a : actions) {
    a->retain();
    s->parts_.push_back(Part{a, false});
    longest = std::max(longest, a->getDuration());
  }
  s->initWithDuration(longest);
  s->autorelease();
  return s;
}

Spawn::~Spawn() {
  for (const Part& p : parts_) p.action->release();
}

Spawn* Spawn::clone() const {
  std::vector<FiniteTimeAction*> copies;
  copies.reserve(parts_.size());
  for (const Part& p : parts_) copies.push_back(p.action->clone());
  return createWithVector(copies);
}

void Spawn::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  for (Part& p : parts_) p.finished = false;
  for (Part& p : parts_) p.action->startWithTarget(target);
}

void Spawn::stop() {
  for (Part& p : parts_) {
    if (!p.finished) p.action->stop();
    p.finished = true;
  }
  ActionInterval::stop();
}

void Spawn::update(float t) {
  const double now = t * static_cast<double>(duration_);
  for (size_t i = 0; i < parts_.size() && target_; ++i) {
    if (parts_[i].finished) continue;
    FiniteTimeAction* part = parts_[i].action;
    const double d = part->getDuration();
    if (t >= 1 || now + kActionTimeEpsilon >= d) {
      parts_[i].finished = true;
      part->update(1);
      part->stop();
    } else {
      part->update(static_cast<float>(now / d));
    }
  }
}

// --- Repeat

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
  if (!action) {
    logWarning("Action", "Repeat refused: the action is null");
    return nullptr;
  }
  auto* r = new Repeat();
  action->retain();
  r->inner_ = action;
  r->times_ = times;
  r->initWithDuration(static_cast<float>(static_cast<double>(action->getDuration()) * times));
  r->autorelease();
  return r;
}

Repeat::~Repeat() {
  if (inner_) inner_->release();
}

Repeat* Repeat::clone() const { return create(inner_->clone(), times_); }

void Repeat::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  completed_ = 0;
  innerRunning_ = false;
}

void Repeat::stop() {
  if (innerRunning_) inner_->stop();
  innerRunning_ = false;
  ActionInterval::stop();
}

void Repeat::update(float t) {
  const double cycle = inner_->getDuration();
  const double now = t * static_cast<double>(duration_);
  while (completed_ < times_ && target_) {
    if (!innerRunning_) {
      inner_->startWithTarget(target_);
      innerRunning_ = true;
    }
    const double cycleEnd = (completed_ + 1) * cycle;
    if (t >= 1 || cycle <= 0 || now + kActionTimeEpsilon >= cycleEnd) {
      inner_->update(1);
      inner_->stop();
      innerRunning_ = false;
      ++completed_;
      continue;
    }
    inner_->update(static_cast<float>((now - completed_ * cycle) / cycle));
    break;
  }
}

// --- RepeatForever

RepeatForever* RepeatForever::create(ActionInterval* action) {
  if (!action) {
    logWarning("Action", "RepeatForever refused: the action is null");
    return nullptr;
  }
  auto* r = new RepeatForever();
  action->retain();
  r->inner_ = action;
  r->autorelease();
  return r;
}

RepeatForever::~RepeatForever() {
  if (inner_) inner_->release();
}

RepeatForever* RepeatForever::clone() const { return create(inner_->clone()); }

void RepeatForever::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  inner_->startWithTarget(target);
}

void RepeatForever::stop() {
  inner_->stop();
  Action::stop();
}

void RepeatForever::step(float dt) {
  inner_->step(dt);
  // Start the next round with the time the last one left over (a long frame may span several).
  for (int rounds = 0; rounds < 1000 && target_ && inner_->isDone(); ++rounds) {
    const double over = inner_->getElapsed() - inner_->getDuration();
    inner_->stop();
    inner_->startWithTarget(target_);
    if (over <= kActionTimeEpsilon || inner_->getDuration() <= 0) break;
    inner_->step(static_cast<float>(over));
  }
}

void RepeatForever::update(float t) { inner_->update(t); }

}  // namespace engine
