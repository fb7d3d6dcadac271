// SDL event translation. Mouse events SDL synthesises from touches are ignored (the fingers already
// count); key repeats give nothing; losing the focus cancels the touches down.
#include "InputTranslator.h"

#include "KeyRules.h"
#include "engine/View.h"

namespace desktop {

using Kind = InputCommand::Kind;
using engine::KeyCode;

KeyCode keyCodeForScancode(SDL_Scancode scancode) {
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
    return engine::letterKey(static_cast<char>('A' + (scancode - SDL_SCANCODE_A)));
  switch (scancode) {
    case SDL_SCANCODE_COMMA:
      return KeyCode::COMMA;
    case SDL_SCANCODE_PERIOD:
      return KeyCode::PERIOD;
    case SDL_SCANCODE_SLASH:
      return KeyCode::SLASH;
    case SDL_SCANCODE_SEMICOLON:
      return KeyCode::SEMICOLON;
    case SDL_SCANCODE_APOSTROPHE:
      return KeyCode::APOSTROPHE;
    case SDL_SCANCODE_LSHIFT:
      return KeyCode::LEFT_SHIFT;
    case SDL_SCANCODE_RSHIFT:
      return KeyCode::RIGHT_SHIFT;
    case SDL_SCANCODE_SPACE:
      return KeyCode::SPACE;
    case SDL_SCANCODE_RETURN:
      return KeyCode::ENTER;
    case SDL_SCANCODE_TAB:
      return KeyCode::TAB;
    case SDL_SCANCODE_LEFT:
      return KeyCode::LEFT_ARROW;
    case SDL_SCANCODE_RIGHT:
      return KeyCode::RIGHT_ARROW;
    case SDL_SCANCODE_UP:
      return KeyCode::UP_ARROW;
    case SDL_SCANCODE_DOWN:
      return KeyCode::DOWN_ARROW;
    case SDL_SCANCODE_PAGEUP:
      return KeyCode::PAGE_UP;
    case SDL_SCANCODE_PAGEDOWN:
      return KeyCode::PAGE_DOWN;
    default:
      return KeyCode::NONE;
  }
}

InputTranslator::InputTranslator(const engine::View* view) : view_(view) {}

engine::Vec2 InputTranslator::toDesign(const engine::Vec2& pixel) const {
  if (policy_ == engine::ResolutionPolicy::EXACT_FIT) return view_->windowToDesign(pixel);
  // Letterboxed: measured from the design area's corner; the border lies outside the design area.
  const engine::Size design = view_->getDesignResolutionSize();
  const engine::Rect area = engine::designAreaInWindow(design, view_->getFrameSize(), policy_);
  if (area.size.width <= 0 || area.size.height <= 0) return view_->windowToDesign(pixel);
  return {(pixel.x - area.origin.x) * design.width / area.size.width,
          (pixel.y - area.origin.y) * design.height / area.size.height};
}

engine::Vec2 InputTranslator::fromWindowPixels(int x, int y) const {
  return toDesign(engine::Vec2(static_cast<float>(x), static_cast<float>(y)));
}

engine::Vec2 InputTranslator::fromNormalized(float x, float y) const {
  const engine::Size frame = view_->getFrameSize();
  return toDesign(engine::Vec2(x * frame.width, y * frame.height));
}

void InputTranslator::translate(const SDL_Event& event, std::vector<InputCommand>* out) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
      if (ids_.pressMouse() < 0) break;  // down already, or a finger holds id 0 and the mouse waits for it
      out->push_back({Kind::TouchBegan, 0, fromWindowPixels(event.button.x, event.button.y)});
      break;
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID || ids_.mouseId() < 0) break;
      out->push_back({Kind::TouchMoved, 0, fromWindowPixels(event.motion.x, event.motion.y)});
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || ids_.mouseId() < 0)
        break;
      ids_.releaseMouse();
      out->push_back({Kind::TouchEnded, 0, fromWindowPixels(event.button.x, event.button.y)});
      break;
    case SDL_FINGERDOWN: {
      const int id = ids_.pressFinger(event.tfinger.fingerId);
      if (id < 0) break;
      const engine::Vec2 p = fromNormalized(event.tfinger.x, event.tfinger.y);
      out->push_back({Kind::TouchBegan, id, p});
      break;
    }
    case SDL_FINGERMOTION: {
      const int id = ids_.fingerId(event.tfinger.fingerId);
      if (id < 0) break;
      const engine::Vec2 p = fromNormalized(event.tfinger.x, event.tfinger.y);
      out->push_back({Kind::TouchMoved, id, p});
      break;
    }
    case SDL_FINGERUP: {
      const int id = ids_.fingerId(event.tfinger.fingerId);
      if (id < 0) break;
      out->push_back({Kind::TouchEnded, id, fromNormalized(event.tfinger.x, event.tfinger.y)});
      ids_.releaseFinger(event.tfinger.fingerId);
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const SDL_Keycode sym = event.key.keysym.sym;
      const host::KeyRole role = sym == SDLK_F11 ? host::KeyRole::Fullscreen
                                 : sym == SDLK_ESCAPE || sym == SDLK_BACKSPACE || sym == SDLK_AC_BACK
                                     ? host::KeyRole::Back
                                     : host::KeyRole::Plain;
      host::translateKey(event.type == SDL_KEYDOWN, event.key.repeat != 0,
                         keyCodeForScancode(event.key.keysym.scancode), role, (event.key.keysym.mod & KMOD_SHIFT) != 0,
                         out);
      break;
    }
    case SDL_MOUSEWHEEL: {
      if (event.wheel.which == SDL_TOUCH_MOUSEID) break;
      float y = event.wheel.preciseY;
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;  // natural scrolling flipped back
      if (y == 0) break;
      InputCommand c{Kind::Scroll, 0, {}};
      c.scroll = y;
      out->push_back(c);
      break;
    }
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SHOWN ||
          event.window.event == SDL_WINDOWEVENT_RESTORED)
        out->push_back({Kind::Redraw, 0, {}});  // the window's contents were lost
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        forgetTouches();  // the button or finger lifted elsewhere never comes back to this window
        out->push_back({Kind::CancelTouches, 0, {}});
      }
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        InputCommand c{Kind::Resized, 0, {}};
        c.width = event.window.data1;
        c.height = event.window.data2;
        out->push_back(c);
      }
      break;
    case SDL_APP_DIDENTERBACKGROUND:
      forgetTouches();
      out->push_back({Kind::EnterBackground, 0, {}});
      break;
    case SDL_APP_WILLENTERFOREGROUND:
      out->push_back({Kind::EnterForeground, 0, {}});
      break;
    case SDL_QUIT:
      out->push_back({Kind::Quit, 0, {}});
      break;
    default:
      break;
  }
}

}  // namespace desktop
