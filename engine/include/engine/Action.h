// Base classes of actions: an action changes one target node over time, stepped by the
// ActionManager. Interval actions have a duration; instant actions act once, on their first step.
#pragma once

#include "engine/Ref.h"

namespace engine {

class ActionManager;
class Node;

// Time differences below this (seconds) count as equal, so frame sums that round a hair short
// of a duration still finish on the expected frame.
constexpr double kActionTimeEpsilon = 1e-6;

class Action : public Ref {
 public:
  static constexpr int INVALID_TAG = -1;

  // A fresh, autoreleased copy of this action, not started.
  virtual Action* clone() const = 0;
  // Begins acting on `target` (not retained: the node's lifetime bounds its actions).
  virtual void startWithTarget(Node* target);
  // Ends the action; the target is forgotten.
  virtual void stop();
  // Advances by dt seconds.
  virtual void step(float dt) = 0;
  // Applies progress t in 0..1.
  virtual void update(float t) = 0;
  virtual bool isDone() const = 0;

  Node* getTarget() const { return target_; }
  Node* getOriginalTarget() const { return originalTarget_; }
  int getTag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }

 protected:
  Action() = default;
  Node* target_ = nullptr;
  Node* originalTarget_ = nullptr;
  int tag_ = INVALID_TAG;

 private:
  friend class ActionManager;
  const ActionManager* runningIn_ = nullptr;  // the manager this action is live in, if any
};

// An action with a known length in seconds (0 for instant ones).
class FiniteTimeAction : public Action {
 public:
  float getDuration() const { return duration_; }
  FiniteTimeAction* clone() const override = 0;

 protected:
  float duration_ = 0;
};

// Progress = elapsed / duration, clamped; done once elapsed reaches the duration.
class ActionInterval : public FiniteTimeAction {
 public:
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  bool isDone() const override;
  double getElapsed() const { return elapsed_; }
  ActionInterval* clone() const override = 0;

 protected:
  bool initWithDuration(float duration);
  double elapsed_ = 0;
};

// Acts once, on the first step.
class ActionInstant : public FiniteTimeAction {
 public:
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  bool isDone() const override { return done_; }
  ActionInstant* clone() const override = 0;

 protected:
  bool done_ = false;
};

}  // namespace engine
