// SDL event translation. Mouse events SDL synthesises from touches are ignored (the fingers already
// count); key repeats never give a second back key.
#include "InputTranslator.h"

namespace desktop {

using Kind = InputCommand::Kind;

InputTranslator::InputTranslator(const engine::Size& designSize, const engine::Size& windowPixels)
    : designSize_(designSize), windowPixels_(windowPixels) {}

engine::Vec2 InputTranslator::fromWindowPixels(int x, int y) const {
  const float w = windowPixels_.width > 0 ? windowPixels_.width : designSize_.width;
  const float h = windowPixels_.height > 0 ? windowPixels_.height : designSize_.height;
  if (policy_ != engine::ResolutionPolicy::EXACT_FIT) {
    // Letterboxed: measured from the design area's corner; the border lies outside the design area.
    const engine::Rect area = engine::designAreaInWindow(designSize_, engine::Size(w, h), policy_);
    return {(static_cast<float>(x) - area.origin.x) * designSize_.width / area.size.width,
            (static_cast<float>(y) - area.origin.y) * designSize_.height / area.size.height};
  }
  return {static_cast<float>(x) * designSize_.width / w, static_cast<float>(y) * designSize_.height / h};
}

engine::Vec2 InputTranslator::fromNormalized(float x, float y) const {
  if (policy_ != engine::ResolutionPolicy::EXACT_FIT && windowPixels_.width > 0 && windowPixels_.height > 0) {
    const engine::Rect area = engine::designAreaInWindow(designSize_, windowPixels_, policy_);
    return {(x * windowPixels_.width - area.origin.x) * designSize_.width / area.size.width,
            (y * windowPixels_.height - area.origin.y) * designSize_.height / area.size.height};
  }
  return {x * designSize_.width, y * designSize_.height};
}

bool InputTranslator::idInUse(int id) const {
  if (mouseDown_ && id == 0) return true;
  for (const auto& f : fingers_)
    if (f.second == id) return true;
  return false;
}

int InputTranslator::takeFreeId() const {
  int id = 0;
  while (idInUse(id)) ++id;
  return id;
}

void InputTranslator::translate(const SDL_Event& event, std::vector<InputCommand>* out) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || mouseDown_) break;
      if (idInUse(0)) break;  // a finger holds id 0; the mouse waits for it
      mouseDown_ = true;
      out->push_back({Kind::TouchBegan, 0, fromWindowPixels(event.button.x, event.button.y)});
      break;
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
      out->push_back({Kind::TouchMoved, 0, fromWindowPixels(event.motion.x, event.motion.y)});
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
      mouseDown_ = false;
      out->push_back({Kind::TouchEnded, 0, fromWindowPixels(event.button.x, event.button.y)});
      break;
    case SDL_FINGERDOWN: {
      if (fingers_.count(event.tfinger.fingerId)) break;
      const int id = takeFreeId();
      fingers_[event.tfinger.fingerId] = id;
      const engine::Vec2 p = fromNormalized(event.tfinger.x, event.tfinger.y);
      out->push_back({Kind::TouchBegan, id, p});
      break;
    }
    case SDL_FINGERMOTION: {
      auto it = fingers_.find(event.tfinger.fingerId);
      if (it == fingers_.end()) break;
      const engine::Vec2 p = fromNormalized(event.tfinger.x, event.tfinger.y);
      out->push_back({Kind::TouchMoved, it->second, p});
      break;
    }
    case SDL_FINGERUP: {
      auto it = fingers_.find(event.tfinger.fingerId);
      if (it == fingers_.end()) break;
      out->push_back({Kind::TouchEnded, it->second, fromNormalized(event.tfinger.x, event.tfinger.y)});
      fingers_.erase(it);
      break;
    }
    case SDL_KEYDOWN:
      if (event.key.keysym.sym == SDLK_F11 && !event.key.repeat) out->push_back({Kind::ToggleFullscreen, 0, {}});
      break;
    case SDL_KEYUP:
      if (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_BACKSPACE ||
          event.key.keysym.sym == SDLK_AC_BACK)
        out->push_back({Kind::BackKey, 0, {}});
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        windowPixels_ = engine::Size(static_cast<float>(event.window.data1), static_cast<float>(event.window.data2));
        InputCommand c{Kind::Resized, 0, {}};
        c.width = event.window.data1;
        c.height = event.window.data2;
        out->push_back(c);
      }
      break;
    case SDL_APP_DIDENTERBACKGROUND:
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
