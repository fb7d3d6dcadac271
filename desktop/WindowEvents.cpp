// The SDL event watch for scrolling and redraws. It runs on the thread that pumps SDL's events (the
// main thread), so it may reach the scene directly, as the frame loop's own handling does.
#include "WindowEvents.h"

#include "engine/Director.h"
#include "engine/EventDispatcher.h"

namespace desktop {
namespace {

int watch(void*, SDL_Event* event) {
  if (event == nullptr) return 0;
  const WindowEvent e = windowEventFor(*event);
  engine::Director* director = engine::Director::getInstance();
  switch (e.kind) {
    case WindowEvent::Kind::Wheel:
      director->getEventDispatcher()->dispatchMouseScroll(e.wheel);
      break;
    case WindowEvent::Kind::Key:
      director->getEventDispatcher()->dispatchKeyPressed(e.key);
      break;
    case WindowEvent::Kind::Redraw:
      director->requestRedraw();
      break;
    case WindowEvent::Kind::None:
      break;
  }
  return 0;
}

}  // namespace

WindowEvent windowEventFor(const SDL_Event& event) {
  WindowEvent e;
  switch (event.type) {
    case SDL_MOUSEWHEEL: {
      if (event.wheel.which == SDL_TOUCH_MOUSEID) break;
      float y = event.wheel.preciseY;
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
      if (y == 0) break;
      e.kind = WindowEvent::Kind::Wheel;
      e.wheel = y;
      break;
    }
    case SDL_KEYDOWN:
      e.kind = WindowEvent::Kind::Key;
      switch (event.key.keysym.sym) {
        case SDLK_PAGEUP: e.key = engine::KeyCode::PAGE_UP; break;
        case SDLK_PAGEDOWN: e.key = engine::KeyCode::PAGE_DOWN; break;
        case SDLK_UP: e.key = engine::KeyCode::UP_ARROW; break;
        case SDLK_DOWN: e.key = engine::KeyCode::DOWN_ARROW; break;
        default: e.kind = WindowEvent::Kind::None; break;
      }
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SHOWN ||
          event.window.event == SDL_WINDOWEVENT_RESTORED)
        e.kind = WindowEvent::Kind::Redraw;
      break;
    default:
      break;
  }
  return e;
}

const char* scrollingHelpText() {
  return "Reaching all 21 strings (9 show at once):\n"
         "  mouse wheel or two-finger touchpad scroll   the board up or down, a string a notch\n"
         "  Up / Down arrows                            a string up or down\n"
         "  Page Up / Page Down                         a screen up or down\n"
         "  click or drag on the scroll strip (right)   the thumb jumps there and follows\n"
         "  a string played from the keyboard scrolls into view by itself.\n";
}

void installWindowEvents() {
  static bool installed = false;
  if (installed) return;
  SDL_AddEventWatch(watch, nullptr);
  installed = true;
}

}  // namespace desktop
