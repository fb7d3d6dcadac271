// Event dispatcher: orders listeners by priority and by the draw order of their nodes, keeps the
// touches that are down, and delivers claims and swallows. Listeners and their nodes are retained
// around every callback, so a callback may remove its own node, its listener or others.
#include "engine/EventDispatcher.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/EventListener.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Touch.h"

namespace engine {
namespace {

const char* phaseName(TouchPhase phase) {
  switch (phase) {
    case TouchPhase::Began:
      return "began";
    case TouchPhase::Moved:
      return "moved";
    case TouchPhase::Ended:
      return "ended";
    case TouchPhase::Cancelled:
      return "cancelled";
  }
  return "?";
}

// Appends the chain from the running scene down to `node` to `nodes` and gives its length; appends
// nothing and gives 0 when the node is not in that scene or (with requireVisible) when it or an
// ancestor is hidden.
size_t appendPathFromScene(const Node* node, const Node* scene, bool requireVisible, std::vector<const Node*>& nodes) {
  const size_t begin = nodes.size();
  for (const Node* n = node; n; n = n->getParent()) {
    if (requireVisible && !n->isVisible()) {
      nodes.resize(begin);
      return 0;
    }
    nodes.push_back(n);
  }
  if (nodes.size() == begin || nodes.back() != scene) {
    nodes.resize(begin);
    return 0;
  }
  std::reverse(nodes.begin() + static_cast<std::ptrdiff_t>(begin), nodes.end());
  return nodes.size() - begin;
}

// A node's chain from the scene, as a span of the paths' shared buffer.
struct ScenePath {
  const Node* const* nodes;
  size_t size;
};

// True when the node at the end of path `a` is drawn after the one at the end of path `b`. Children
// with negative z are drawn before their parent, the others after it; siblings by (z, arrival).
bool drawnLater(ScenePath a, ScenePath b) {
  size_t i = 0;
  while (i < a.size && i < b.size && a.nodes[i] == b.nodes[i]) ++i;
  if (i == a.size && i == b.size) return false;               // the same node
  if (i == a.size) return b.nodes[i]->getLocalZOrder() < 0;   // a is an ancestor of b
  if (i == b.size) return a.nodes[i]->getLocalZOrder() >= 0;  // b is an ancestor of a
  const Node* x = a.nodes[i];
  const Node* y = b.nodes[i];
  if (x->getLocalZOrder() != y->getLocalZOrder()) return x->getLocalZOrder() > y->getLocalZOrder();
  return x->getOrderOfArrival() > y->getOrderOfArrival();
}

// Calls `f` with the listener and its node retained.
template <typename F>
void guarded(EventListener* listener, F&& f) {
  Node* node = listener->getAssociatedNode();
  if (node) node->retain();
  f();
  if (node) node->release();
}

}  // namespace

EventDispatcher::~EventDispatcher() {
  for (EventListener* l : listeners_) {
    l->registered_ = false;
    l->release();
  }
  for (auto& entry : touches_) entry.second->release();
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
  if (!listener || !node) {
    logWarning("EventDispatcher", "listener refused: %s is null", listener ? "the node" : "the listener");
    return;
  }
  if (listener->registered_) {
    logWarning("EventDispatcher", "listener refused: it is already registered");
    return;
  }
  listener->retain();
  listener->node_ = node;
  listener->fixedPriority_ = 0;
  listener->serial_ = nextSerial_++;
  listener->registered_ = true;
  listeners_.push_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
  if (!listener) {
    logWarning("EventDispatcher", "listener refused: the listener is null");
    return;
  }
  if (priority == 0) {
    logWarning("EventDispatcher", "listener refused: fixed priority 0 is reserved for the scene graph");
    return;
  }
  if (listener->registered_) {
    logWarning("EventDispatcher", "listener refused: it is already registered");
    return;
  }
  listener->retain();
  listener->node_ = nullptr;
  listener->fixedPriority_ = priority;
  listener->serial_ = nextSerial_++;
  listener->registered_ = true;
  listeners_.push_back(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
  if (!listener || !listener->registered_) return;
  listener->registered_ = false;
  if (listener->getType() == EventListener::Type::TouchOneByOne) {
    static_cast<EventListenerTouchOneByOne*>(listener)->claimed_.clear();
  }
  needsCompaction_ = true;
  compact();
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
  if (!node) return;
  for (EventListener* l : listeners_) {
    if (l->registered_ && l->node_ == node) {
      l->registered_ = false;
      needsCompaction_ = true;
    }
  }
  compact();
}

void EventDispatcher::removeAllEventListeners() {
  for (EventListener* l : listeners_) l->registered_ = false;
  needsCompaction_ = !listeners_.empty();
  compact();
}

size_t EventDispatcher::listenerCount() const {
  return static_cast<size_t>(
      std::count_if(listeners_.begin(), listeners_.end(), [](const EventListener* l) { return l->registered_; }));
}

void EventDispatcher::compact() {
  if (dispatching_ > 0 || !needsCompaction_) return;
  needsCompaction_ = false;
  std::vector<EventListener*> gone;
  auto keep = std::stable_partition(listeners_.begin(), listeners_.end(),
                                    [](const EventListener* l) { return l->registered_; });
  gone.assign(keep, listeners_.end());
  listeners_.erase(keep, listeners_.end());
  for (EventListener* l : gone) {
    l->node_ = nullptr;
    l->release();
  }
}

// Listeners of `type` that can receive now, in delivery order, each retained (caller releases).
// requireVisible: scene-graph listeners only when their node is drawn (a new touch); otherwise
// their node only has to be in the running scene.
static std::vector<EventListener*> orderedFor(const std::vector<EventListener*>& all, EventListener::Type type,
                                              bool requireVisible) {
  std::vector<EventListener*> fixedLow, sceneGraph, fixedHigh;
  for (EventListener* l : all) {
    if (!l->isRegistered() || !l->isEnabled() || l->getType() != type || !l->checkAvailable()) continue;
    if (l->getAssociatedNode()) {
      if (!l->getAssociatedNode()->isRunning()) continue;
      sceneGraph.push_back(l);
    } else if (l->getFixedPriority() < 0) {
      fixedLow.push_back(l);
    } else {
      fixedHigh.push_back(l);
    }
  }
  if (!sceneGraph.empty()) {
    // Each listener's node path from the running scene; walking up is cheaper than ranking the
    // whole tree, which grows with every label and mark on screen. The paths share one buffer:
    // a dispatch allocates the same few times however many listeners there are.
    const Node* scene = Director::getInstance()->getRunningScene();
    struct Placed {
      EventListener* listener;
      size_t begin;  // in `nodes`
      size_t size;   // 0: outside the running scene
    };
    std::vector<const Node*> nodes;
    std::vector<Placed> placed;
    placed.reserve(sceneGraph.size());
    for (EventListener* l : sceneGraph) {
      const size_t begin = nodes.size();
      const size_t size = appendPathFromScene(l->getAssociatedNode(), scene, requireVisible, nodes);
      if (size == 0 && requireVisible) continue;
      placed.push_back(Placed{l, begin, size});
    }
    // Drawn on top first; nodes outside the running scene go last.
    const Node* const* all = nodes.data();
    std::stable_sort(placed.begin(), placed.end(), [all](const Placed& a, const Placed& b) {
      if (a.size == 0 || b.size == 0) return a.size != 0 && b.size == 0;
      return drawnLater(ScenePath{all + a.begin, a.size}, ScenePath{all + b.begin, b.size});
    });
    sceneGraph.clear();
    for (const Placed& entry : placed) sceneGraph.push_back(entry.listener);
  }
  auto byPriority = [](EventListener* a, EventListener* b) { return a->getFixedPriority() < b->getFixedPriority(); };
  std::stable_sort(fixedLow.begin(), fixedLow.end(), byPriority);
  std::stable_sort(fixedHigh.begin(), fixedHigh.end(), byPriority);
  std::vector<EventListener*> ordered;
  ordered.reserve(fixedLow.size() + sceneGraph.size() + fixedHigh.size());
  ordered.insert(ordered.end(), fixedLow.begin(), fixedLow.end());
  ordered.insert(ordered.end(), sceneGraph.begin(), sceneGraph.end());
  ordered.insert(ordered.end(), fixedHigh.begin(), fixedHigh.end());
  for (EventListener* l : ordered) l->retain();
  return ordered;
}

std::vector<EventListener*> EventDispatcher::orderedListeners(int typeMask) const {
  return orderedFor(listeners_, static_cast<EventListener::Type>(typeMask), false);
}

void EventDispatcher::dispatchTouches(TouchPhase phase, const std::vector<TouchPoint>& points) {
  const Size win = Director::getInstance()->getWinSize();
  std::vector<Touch*> touches;
  for (const TouchPoint& p : points) {
    auto it = touches_.find(p.id);
    if (phase == TouchPhase::Began) {
      if (it != touches_.end()) {
        logWarning("EventDispatcher", "touch %d began while already down; skipped", p.id);
        continue;
      }
      Touch* touch = new Touch(p.id, p.position, win.height);
      touches_.emplace(p.id, touch);
      touches.push_back(touch);
    } else {
      if (it == touches_.end()) {
        logWarning("EventDispatcher", "touch %d %s but it is not down; skipped", p.id, phaseName(phase));
        continue;
      }
      it->second->moveTo(p.position);
      touches.push_back(it->second);
    }
  }
  if (touches.empty()) return;
  for (Touch* t : touches) t->retain();

  if (enabled_) {
    ++dispatching_;
    EventTouch event(phase);
    event.setTouches(touches);
    std::vector<Touch*> remaining = touches;

    std::vector<EventListener*> oneByOne =
        orderedFor(listeners_, EventListener::Type::TouchOneByOne, phase == TouchPhase::Began);
    for (Touch* touch : touches) {
      for (EventListener* base : oneByOne) {
        if (event.isStopped()) break;
        auto* l = static_cast<EventListenerTouchOneByOne*>(base);
        if (!l->isRegistered()) continue;
        bool took = false;
        if (phase == TouchPhase::Began) {
          guarded(l, [&] { took = l->onTouchBegan(touch, &event); });
          if (took && l->isRegistered()) l->claimed_.push_back(touch);
        } else {
          auto it = std::find(l->claimed_.begin(), l->claimed_.end(), touch);
          if (it == l->claimed_.end()) continue;
          took = true;
          if (phase != TouchPhase::Moved) l->claimed_.erase(it);
          const auto handler = phase == TouchPhase::Moved   ? l->onTouchMoved
                               : phase == TouchPhase::Ended ? l->onTouchEnded
                                                            : l->onTouchCancelled;
          if (handler) guarded(l, [&] { handler(touch, &event); });
        }
        if (took && l->isSwallowTouches()) {
          remaining.erase(std::remove(remaining.begin(), remaining.end(), touch), remaining.end());
          break;
        }
      }
    }
    for (EventListener* l : oneByOne) l->release();

    if (!remaining.empty() && !event.isStopped()) {
      std::vector<EventListener*> allAtOnce =
          orderedFor(listeners_, EventListener::Type::TouchAllAtOnce, phase == TouchPhase::Began);
      for (EventListener* base : allAtOnce) {
        if (event.isStopped()) break;
        auto* l = static_cast<EventListenerTouchAllAtOnce*>(base);
        if (!l->isRegistered()) continue;
        const auto handler = phase == TouchPhase::Began   ? l->onTouchesBegan
                             : phase == TouchPhase::Moved ? l->onTouchesMoved
                             : phase == TouchPhase::Ended ? l->onTouchesEnded
                                                          : l->onTouchesCancelled;
        if (handler) guarded(l, [&] { handler(remaining, &event); });
      }
      for (EventListener* l : allAtOnce) l->release();
    }
    --dispatching_;
  }

  if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
    for (Touch* touch : touches) {
      for (EventListener* l : listeners_) {
        if (l->getType() != EventListener::Type::TouchOneByOne) continue;
        auto& claimed = static_cast<EventListenerTouchOneByOne*>(l)->claimed_;
        claimed.erase(std::remove(claimed.begin(), claimed.end(), touch), claimed.end());
      }
      auto it = touches_.find(touch->getID());
      if (it != touches_.end() && it->second == touch) {
        touches_.erase(it);
        touch->release();
      }
    }
  }
  for (Touch* t : touches) t->release();
  compact();
}

void EventDispatcher::cancelAllTouches() {
  std::vector<TouchPoint> points;
  for (const auto& entry : touches_) points.push_back(TouchPoint{entry.first, entry.second->getLocationInView()});
  if (!points.empty()) dispatchTouches(TouchPhase::Cancelled, points);
}

// Calls `call` on each registered listener of `type` in dispatch order until the event is stopped.
template <typename Listener, typename Call>
static void dispatchInOrder(const std::vector<EventListener*>& all, EventListener::Type type, const Event& event,
                            int& dispatching, Call call) {
  ++dispatching;
  std::vector<EventListener*> ordered = orderedFor(all, type, false);
  for (EventListener* base : ordered) {
    if (event.isStopped()) break;
    auto* l = static_cast<Listener*>(base);
    if (l->isRegistered()) call(l);
  }
  for (EventListener* l : ordered) l->release();
  --dispatching;
}

static void dispatchKey(const std::vector<EventListener*>& all, KeyCode code, bool pressed, unsigned modifiers,
                        int& dispatching) {
  EventKeyboard event(code, pressed, modifiers);
  dispatchInOrder<EventListenerKeyboard>(all, EventListener::Type::Keyboard, event, dispatching,
                                         [&](EventListenerKeyboard* l) {
                                           const auto handler = pressed ? l->onKeyPressed : l->onKeyReleased;
                                           if (handler) guarded(l, [&] { handler(code, &event); });
                                         });
}

void EventDispatcher::dispatchKeyPressed(KeyCode code, unsigned modifiers) {
  if (!enabled_) return;
  dispatchKey(listeners_, code, true, modifiers, dispatching_);
  compact();
}

void EventDispatcher::dispatchKeyReleased(KeyCode code, unsigned modifiers) {
  if (!enabled_) return;
  dispatchKey(listeners_, code, false, modifiers, dispatching_);
  compact();
}

void EventDispatcher::dispatchMouseScroll(float scrollY) {
  if (!enabled_) return;
  EventMouseScroll event(scrollY);
  dispatchInOrder<EventListenerMouse>(listeners_, EventListener::Type::Mouse, event, dispatching_,
                                      [&](EventListenerMouse* l) {
                                        if (l->onMouseScroll) guarded(l, [&] { l->onMouseScroll(&event); });
                                      });
  compact();
}

}  // namespace engine
