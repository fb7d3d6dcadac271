// Input commands to the engine: touches and keys to the Director's event dispatcher, going to the
// background and back to the application, window commands to the platform's window.
#include "engine/InputCommand.h"

#include "engine/Application.h"
#include "engine/Director.h"

namespace engine {

bool TouchIds::inUse(int id) const {
  if (mouseDown_ && id == 0) return true;
  for (const auto& f : fingers_)
    if (f.second == id) return true;
  return false;
}

int TouchIds::pressMouse() {
  if (mouseDown_ || inUse(0)) return -1;
  mouseDown_ = true;
  return 0;
}

int TouchIds::pressFinger(int64_t finger) {
  if (fingers_.count(finger)) return -1;
  int id = 0;
  while (inUse(id)) ++id;
  fingers_[finger] = id;
  return id;
}

int TouchIds::fingerId(int64_t finger) const {
  auto it = fingers_.find(finger);
  return it == fingers_.end() ? -1 : it->second;
}

bool InputCommandDispatch::apply(const std::vector<InputCommand>& commands) {
  for (const InputCommand& c : commands) {
    if (!apply(c)) return false;
  }
  return true;
}

void InputCommandDispatch::holdMove(int touchId, const Vec2& position) {
  for (TouchPoint& held : heldMoves_) {
    if (held.id == touchId) {
      held.position = position;
      return;
    }
  }
  heldMoves_.push_back({touchId, position});
}

void InputCommandDispatch::flushMoves() {
  if (heldMoves_.empty()) return;
  const std::vector<TouchPoint> moves = std::move(heldMoves_);
  heldMoves_.clear();
  Director::getInstance()->getEventDispatcher()->dispatchTouches(TouchPhase::Moved, moves);
}

bool InputCommandDispatch::apply(const InputCommand& c) {
  using Kind = InputCommand::Kind;
  EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
  Application* app = Application::getInstance();
  if (c.kind == Kind::TouchMoved) {
    holdMove(c.touchId, c.position);
    return true;
  }
  flushMoves();  // what came before goes first
  switch (c.kind) {
    case Kind::TouchBegan:
      dispatcher->dispatchTouches(TouchPhase::Began, {{c.touchId, c.position}});
      break;
    case Kind::TouchEnded:
      dispatcher->dispatchTouches(TouchPhase::Ended, {{c.touchId, c.position}});
      break;
    case Kind::TouchMoved:
      break;
    case Kind::KeyPressed:
      dispatcher->dispatchKeyPressed(c.key, c.modifiers);
      break;
    case Kind::KeyReleased:
      dispatcher->dispatchKeyReleased(c.key, c.modifiers);
      break;
    case Kind::BackKey:
      dispatcher->dispatchKeyReleased(KeyCode::BACK);
      break;
    case Kind::CancelTouches:
      dispatcher->cancelAllTouches();
      break;
    case Kind::Scroll:
      dispatcher->dispatchMouseScroll(c.scroll);
      break;
    case Kind::Redraw:
      Director::getInstance()->requestRedraw();
      break;
    case Kind::ToggleFullscreen:
      if (window_) window_->toggleFullscreen();
      break;
    case Kind::Resized:
      if (window_) window_->resized(c.width, c.height);
      break;
    case Kind::EnterBackground:
      dispatcher->cancelAllTouches();
      if (app) app->applicationDidEnterBackground();
      break;
    case Kind::EnterForeground:
      if (app) app->applicationWillEnterForeground();
      break;
    case Kind::Quit:
      if (window_) window_->close();
      return false;
  }
  return true;
}

}  // namespace engine
