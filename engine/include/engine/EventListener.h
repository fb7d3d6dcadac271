// Listeners registered with the EventDispatcher: one-by-one touch (claim by returning true from
// onTouchBegan; swallow keeps a claimed touch from lower listeners), all-at-once touch, keyboard.
#pragma once

#include <functional>
#include <vector>

#include "engine/Event.h"
#include "engine/Ref.h"

namespace engine {

class Node;
class Touch;

class EventListener : public Ref {
 public:
  enum class Type { TouchOneByOne, TouchAllAtOnce, Keyboard, Mouse };
  Type getType() const { return type_; }
  // A disabled listener receives nothing.
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isEnabled() const { return enabled_; }
  // Scene-graph listeners: the node they are tied to (not retained); null for fixed priority.
  Node* getAssociatedNode() const { return node_; }
  int getFixedPriority() const { return fixedPriority_; }
  bool isRegistered() const { return registered_; }
  virtual bool checkAvailable() const = 0;
  virtual EventListener* clone() const = 0;

 protected:
  explicit EventListener(Type type) : type_(type) {}

 private:
  friend class EventDispatcher;
  Type type_;
  bool enabled_ = true;
  bool registered_ = false;
  Node* node_ = nullptr;
  int fixedPriority_ = 0;
  unsigned long serial_ = 0;  // registration order
};

class EventListenerTouchOneByOne : public EventListener {
 public:
  static EventListenerTouchOneByOne* create();
  // Return true to claim the touch: moved / ended / cancelled of that touch then come here.
  std::function<bool(Touch*, Event*)> onTouchBegan;
  std::function<void(Touch*, Event*)> onTouchMoved;
  std::function<void(Touch*, Event*)> onTouchEnded;
  std::function<void(Touch*, Event*)> onTouchCancelled;

  void setSwallowTouches(bool swallow) { swallow_ = swallow; }
  bool isSwallowTouches() const { return swallow_; }
  bool checkAvailable() const override { return static_cast<bool>(onTouchBegan); }
  EventListenerTouchOneByOne* clone() const override;

  // Touches this listener claimed and that are still down (borrowed from the dispatcher).
  const std::vector<Touch*>& getClaimedTouches() const { return claimed_; }

 private:
  EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}
  friend class EventDispatcher;
  bool swallow_ = false;
  std::vector<Touch*> claimed_;
};

class EventListenerTouchAllAtOnce : public EventListener {
 public:
  static EventListenerTouchAllAtOnce* create();
  // Each receives the touches of this dispatch that no swallowing listener took.
  std::function<void(const std::vector<Touch*>&, Event*)> onTouchesBegan;
  std::function<void(const std::vector<Touch*>&, Event*)> onTouchesMoved;
  std::function<void(const std::vector<Touch*>&, Event*)> onTouchesEnded;
  std::function<void(const std::vector<Touch*>&, Event*)> onTouchesCancelled;
  bool checkAvailable() const override {
    return onTouchesBegan || onTouchesMoved || onTouchesEnded || onTouchesCancelled;
  }
  EventListenerTouchAllAtOnce* clone() const override;

 private:
  EventListenerTouchAllAtOnce() : EventListener(Type::TouchAllAtOnce) {}
};

class EventListenerKeyboard : public EventListener {
 public:
  static EventListenerKeyboard* create();
  std::function<void(KeyCode, Event*)> onKeyPressed;
  std::function<void(KeyCode, Event*)> onKeyReleased;
  bool checkAvailable() const override { return onKeyPressed || onKeyReleased; }
  EventListenerKeyboard* clone() const override;

 private:
  EventListenerKeyboard() : EventListener(Type::Keyboard) {}
};

// Mouse wheel and touchpad scrolling (the event is an EventMouseScroll).
class EventListenerMouse : public EventListener {
 public:
  static EventListenerMouse* create();
  std::function<void(EventMouseScroll*)> onMouseScroll;
  bool checkAvailable() const override { return static_cast<bool>(onMouseScroll); }
  EventListenerMouse* clone() const override;

 private:
  EventListenerMouse() : EventListener(Type::Mouse) {}
};

}  // namespace engine
