// Routes touches and keys to listeners. Order: fixed priorities below 0 (ascending), then
// scene-graph listeners from the top-drawn node down, then fixed priorities above 0; every
// one-by-one listener before any all-at-once one. Platform back ends and tests inject input here.
#pragma once

#include <cstddef>
#include <map>
#include <vector>

#include "engine/Event.h"
#include "engine/Types.h"

namespace engine {

class EventListener;
class Node;
class Touch;

// One finger in an injected touch event: its id and its position in design units, view coordinates
// (origin top-left, y down).
struct TouchPoint {
  int id = 0;
  Vec2 position;
};

class EventDispatcher {
 public:
  EventDispatcher() = default;
  ~EventDispatcher();
  EventDispatcher(const EventDispatcher&) = delete;
  EventDispatcher& operator=(const EventDispatcher&) = delete;

  // Retains the listener. It receives events while `node` is in the running scene and visible
  // along with its ancestors. A listener can be registered once; a null one is refused with a log.
  void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
  // `priority` must not be 0 (0 is the scene graph's place); lower numbers come first.
  void addEventListenerWithFixedPriority(EventListener* listener, int priority);
  // Safe from inside a listener's callback.
  void removeEventListener(EventListener* listener);
  void removeEventListenersForTarget(Node* node);
  void removeAllEventListeners();
  size_t listenerCount() const;

  // Input injection. Positions are design units in view coordinates. A Began for an id already
  // down, or Moved/Ended/Cancelled for an id not down, is skipped with a log line.
  void dispatchTouches(TouchPhase phase, const std::vector<TouchPoint>& points);
  // `modifiers`: KeyModifier bits held with the key.
  void dispatchKeyPressed(KeyCode code, unsigned modifiers = KEY_MODIFIER_NONE);
  void dispatchKeyReleased(KeyCode code, unsigned modifiers = KEY_MODIFIER_NONE);
  // A wheel or touchpad scroll (see EventMouseScroll for the sign and unit).
  void dispatchMouseScroll(float scrollY);
  // Cancels every touch still down (for example when the app goes to the background).
  void cancelAllTouches();
  size_t activeTouchCount() const { return touches_.size(); }

  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isEnabled() const { return enabled_; }

 private:
  std::vector<EventListener*> listeners_;  // retained, registration order
  std::map<int, Touch*> touches_;          // retained while down
  unsigned long nextSerial_ = 1;
  int dispatching_ = 0;
  bool enabled_ = true;
  bool needsCompaction_ = false;
  std::vector<EventListener*> orderedListeners(int typeMask) const;
  void compact();
};

}  // namespace engine
