// The mouse listener's creation and copy; its events come from EventDispatcher::dispatchMouseScroll.
// Kept apart from the touch and keyboard listeners so each input kind reads on its own.
#include "engine/EventListener.h"

namespace engine {

EventListenerMouse* EventListenerMouse::create() {
  auto* listener = new EventListenerMouse();
  listener->autorelease();
  return listener;
}

EventListenerMouse* EventListenerMouse::clone() const {
  EventListenerMouse* copy = create();
  copy->onMouseScroll = onMouseScroll;
  return copy;
}

}  // namespace engine
