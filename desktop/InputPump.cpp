// Input between frames: SDL's wait with a time-out up to the next frame, the translation, and the
// dispatch in the order the events were made (held moves go out before any later press, lift or key).
#include "InputPump.h"

#include <SDL.h>

#include <thread>

#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/sdl/SdlView.h"

namespace desktop {

InputPump::InputPump(const engine::View* view, engine::SdlView* window) : translator_(view), window_(window) {}

bool InputPump::serveUntil(Clock::time_point deadline) {
  for (;;) {
    SDL_Event event;
    const Clock::time_point now = Clock::now();
    const long long left =
        now < deadline ? std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() : 0;
    const bool got = left > 0 ? SDL_WaitEventTimeout(&event, static_cast<int>(left)) != 0 : SDL_PollEvent(&event) != 0;
    if (!got) {
      if (Clock::now() < deadline) std::this_thread::sleep_until(deadline);  // the last part of a millisecond
      return true;
    }
    commands_.clear();
    translator_.translate(event, &commands_);
    if (!apply(commands_)) return false;
  }
}

bool InputPump::serveQueued() { return serveUntil(Clock::now()); }

bool InputPump::apply(const std::vector<InputCommand>& commands) {
  for (const InputCommand& c : commands) {
    if (!apply(c)) return false;
  }
  return true;
}

void InputPump::holdMove(int touchId, const engine::Vec2& position) {
  for (engine::TouchPoint& held : heldMoves_) {
    if (held.id == touchId) {
      held.position = position;
      return;
    }
  }
  heldMoves_.push_back({touchId, position});
}

void InputPump::flushMoves() {
  if (heldMoves_.empty()) return;
  const std::vector<engine::TouchPoint> moves = std::move(heldMoves_);
  heldMoves_.clear();
  engine::Director::getInstance()->getEventDispatcher()->dispatchTouches(engine::TouchPhase::Moved, moves);
}

bool InputPump::apply(const InputCommand& c) {
  using Kind = InputCommand::Kind;
  engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
  engine::Application* app = engine::Application::getInstance();
  if (c.kind == Kind::TouchMoved) {
    holdMove(c.touchId, c.position);
    return true;
  }
  flushMoves();  // what came before goes first
  switch (c.kind) {
    case Kind::TouchBegan:
      dispatcher->dispatchTouches(engine::TouchPhase::Began, {{c.touchId, c.position}});
      break;
    case Kind::TouchEnded:
      dispatcher->dispatchTouches(engine::TouchPhase::Ended, {{c.touchId, c.position}});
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
      dispatcher->dispatchKeyReleased(engine::KeyCode::BACK);
      break;
    case Kind::CancelTouches:
      dispatcher->cancelAllTouches();
      break;
    case Kind::Scroll:
      dispatcher->dispatchMouseScroll(c.scroll);
      break;
    case Kind::Redraw:
      engine::Director::getInstance()->requestRedraw();
      break;
    case Kind::ToggleFullscreen:
      if (window_) window_->setFullscreen(!window_->isFullscreen());
      break;
    case Kind::Resized:
      if (window_) window_->windowResized(c.width, c.height);
      break;
    case Kind::EnterBackground:
      dispatcher->cancelAllTouches();
      if (app) app->applicationDidEnterBackground();
      break;
    case Kind::EnterForeground:
      if (app) app->applicationWillEnterForeground();
      break;
    case Kind::Quit:
      if (window_) window_->setOpen(false);
      return false;
  }
  return true;
}

}  // namespace desktop
