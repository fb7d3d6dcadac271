// The concrete actions: move, fade, scale, rotate, delay, sequence, spawn, repeat, callbacks,
// remove-self. create() returns an autoreleased action (null, with a log line, on bad arguments).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Action.h"
#include "engine/Types.h"

namespace engine {

class MoveBy : public ActionInterval {
 public:
  static MoveBy* create(float duration, const Vec2& delta);
  MoveBy* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  Vec2 delta_;
  Vec2 start_;
};

// Ends exactly at `position`.
class MoveTo : public MoveBy {
 public:
  static MoveTo* create(float duration, const Vec2& position);
  MoveTo* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  Vec2 end_;
};

// Fades from the target's opacity when started to `opacity`, ending exactly there.
class FadeTo : public ActionInterval {
 public:
  static FadeTo* create(float duration, uint8_t opacity);
  FadeTo* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  uint8_t to_ = 255;
  uint8_t from_ = 255;
};

class FadeIn : public FadeTo {
 public:
  static FadeIn* create(float duration);
  FadeIn* clone() const override;
};

class FadeOut : public FadeTo {
 public:
  static FadeOut* create(float duration);
  FadeOut* clone() const override;
};

class ScaleTo : public ActionInterval {
 public:
  static ScaleTo* create(float duration, float scale);
  static ScaleTo* create(float duration, float scaleX, float scaleY);
  ScaleTo* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  float endX_ = 1, endY_ = 1, startX_ = 1, startY_ = 1;
};

// Degrees, clockwise positive (as Node::setRotation).
class RotateBy : public ActionInterval {
 public:
  static RotateBy* create(float duration, float deltaAngle);
  RotateBy* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  float delta_ = 0, start_ = 0;
};

class DelayTime : public ActionInterval {
 public:
  static DelayTime* create(float duration);
  DelayTime* clone() const override;
  void update(float) override {}
};

namespace detail {
inline void appendAction(std::vector<FiniteTimeAction*>& list, FiniteTimeAction* action) { list.push_back(action); }
inline void appendAction(std::vector<FiniteTimeAction*>&, std::nullptr_t) {}
// The arguments of a variadic create(), a trailing nullptr (the customary end mark) dropped.
template <typename... Actions>
std::vector<FiniteTimeAction*> collectActions(Actions... actions) {
  std::vector<FiniteTimeAction*> list;
  list.reserve(sizeof...(Actions));
  (appendAction(list, actions), ...);
  return list;
}
}  // namespace detail

// Runs its actions one after another; time left over when one ends carries into the next, so
// the whole takes exactly the sum of the durations.
class Sequence : public ActionInterval {
 public:
  // Sequence::create(a, b, c) or, in the customary form, Sequence::create(a, b, c, nullptr).
  template <typename... Actions>
  static Sequence* create(Actions... actions) {
    return createWithVector(detail::collectActions(actions...));
  }
  // Null when the list is empty or holds a null action.
  static Sequence* createWithVector(const std::vector<FiniteTimeAction*>& actions);
  ~Sequence() override;
  Sequence* clone() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;

 private:
  struct Part {
    FiniteTimeAction* action;  // retained
    double end;                // cumulative end time
  };
  std::vector<Part> parts_;
  size_t current_ = 0;  // first part not yet finished
  bool currentStarted_ = false;
};

// Runs its actions together; lasts as long as the longest.
class Spawn : public ActionInterval {
 public:
  template <typename... Actions>
  static Spawn* create(Actions... actions) {
    return createWithVector(detail::collectActions(actions...));
  }
  static Spawn* createWithVector(const std::vector<FiniteTimeAction*>& actions);
  ~Spawn() override;
  Spawn* clone() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;

 private:
  struct Part {
    FiniteTimeAction* action;  // retained
    bool finished;
  };
  std::vector<Part> parts_;
};

// Runs `action` `times` times back to back (restarting it from the target's state each time).
class Repeat : public ActionInterval {
 public:
  static Repeat* create(FiniteTimeAction* action, unsigned times);
  ~Repeat() override;
  Repeat* clone() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  FiniteTimeAction* getInnerAction() const { return inner_; }

 private:
  FiniteTimeAction* inner_ = nullptr;  // retained
  unsigned times_ = 0;
  unsigned completed_ = 0;
  bool innerRunning_ = false;
};

// Runs `action` again and again until stopped (for instance by tag).
class RepeatForever : public Action {
 public:
  static RepeatForever* create(ActionInterval* action);
  ~RepeatForever() override;
  RepeatForever* clone() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void step(float dt) override;
  void update(float t) override;
  bool isDone() const override { return false; }
  ActionInterval* getInnerAction() const { return inner_; }

 private:
  ActionInterval* inner_ = nullptr;  // retained
};

class CallFunc : public ActionInstant {
 public:
  static CallFunc* create(std::function<void()> function);
  CallFunc* clone() const override;
  void update(float t) override;

 private:
  std::function<void()> function_;
};

// The callback receives the target node.
class CallFuncN : public ActionInstant {
 public:
  static CallFuncN* create(std::function<void(Node*)> function);
  CallFuncN* clone() const override;
  void update(float t) override;

 private:
  std::function<void(Node*)> function_;
};

// Removes the target from its parent (with cleanup by default: its actions and callbacks stop).
class RemoveSelf : public ActionInstant {
 public:
  static RemoveSelf* create(bool cleanup = true);
  RemoveSelf* clone() const override;
  void update(float t) override;

 private:
  bool cleanup_ = true;
};

}  // namespace engine
