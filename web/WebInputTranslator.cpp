// Browser input translation. A touch lifted or cancelled ends only its own finger; a finger the page
// never saw begin is ignored, as is a second start of one already down.
#include "WebInputTranslator.h"

#include <unordered_map>

#include "KeyRules.h"

namespace web {

using Kind = engine::InputCommand::Kind;
using engine::KeyCode;

KeyCode keyCodeForCode(const std::string& code) {
  if (code.size() == 4 && code.compare(0, 3, "Key") == 0 && code[3] >= 'A' && code[3] <= 'Z')
    return engine::letterKey(code[3]);
  static const std::unordered_map<std::string, KeyCode> kKeys = {
      {"Comma", KeyCode::COMMA},
      {"Period", KeyCode::PERIOD},
      {"Slash", KeyCode::SLASH},
      {"Semicolon", KeyCode::SEMICOLON},
      {"Quote", KeyCode::APOSTROPHE},
      {"ShiftLeft", KeyCode::LEFT_SHIFT},
      {"ShiftRight", KeyCode::RIGHT_SHIFT},
      {"Space", KeyCode::SPACE},
      {"Enter", KeyCode::ENTER},
      {"NumpadEnter", KeyCode::ENTER},
      {"Tab", KeyCode::TAB},
      {"ArrowLeft", KeyCode::LEFT_ARROW},
      {"ArrowRight", KeyCode::RIGHT_ARROW},
      {"ArrowUp", KeyCode::UP_ARROW},
      {"ArrowDown", KeyCode::DOWN_ARROW},
      {"PageUp", KeyCode::PAGE_UP},
      {"PageDown", KeyCode::PAGE_DOWN},
  };
  auto it = kKeys.find(code);
  return it == kKeys.end() ? KeyCode::NONE : it->second;
}

engine::Vec2 WebInputTranslator::toDesign(float cssX, float cssY) const {
  return view_->windowToDesign(engine::Vec2(cssX * pixelRatio_, cssY * pixelRatio_));
}

void WebInputTranslator::touches(TouchPhase phase, const std::vector<WebTouch>& changed,
                                 std::vector<engine::InputCommand>* out) {
  for (const WebTouch& t : changed) {
    const engine::Vec2 p = toDesign(t.x, t.y);
    switch (phase) {
      case TouchPhase::Start: {
        const int id = ids_.pressFinger(t.identifier);
        if (id >= 0) out->push_back({Kind::TouchBegan, id, p});
        break;
      }
      case TouchPhase::Move: {
        const int id = ids_.fingerId(t.identifier);
        if (id >= 0) out->push_back({Kind::TouchMoved, id, p});
        break;
      }
      case TouchPhase::End:
      case TouchPhase::Cancel: {
        // A cancelled touch (the browser took it for a gesture) ends where it was, like a lift.
        const int id = ids_.fingerId(t.identifier);
        if (id < 0) break;
        out->push_back({Kind::TouchEnded, id, p});
        ids_.releaseFinger(t.identifier);
        break;
      }
    }
  }
}

void WebInputTranslator::mouse(MousePhase phase, int button, float x, float y, std::vector<engine::InputCommand>* out) {
  const engine::Vec2 p = toDesign(x, y);
  switch (phase) {
    case MousePhase::Down:
      if (button == 0 && ids_.pressMouse() >= 0) out->push_back({Kind::TouchBegan, 0, p});
      break;
    case MousePhase::Move:
      if (ids_.mouseId() >= 0) out->push_back({Kind::TouchMoved, 0, p});
      break;
    case MousePhase::Up:
      if (button != 0 || ids_.mouseId() < 0) break;
      ids_.releaseMouse();
      out->push_back({Kind::TouchEnded, 0, p});
      break;
  }
}

void WebInputTranslator::key(bool down, const std::string& code, bool repeat, bool shift,
                             std::vector<engine::InputCommand>* out) {
  const host::KeyRole role = code == "F11" ? host::KeyRole::Fullscreen
                             : code == "Escape" || code == "Backspace" || code == "BrowserBack" ? host::KeyRole::Back
                                                                                                : host::KeyRole::Plain;
  host::translateKey(down, repeat, keyCodeForCode(code), role, shift, out);
}

void WebInputTranslator::wheel(float deltaY, std::vector<engine::InputCommand>* out) {
  constexpr float kPixelsPerNotch = 100.0f;  // what browsers report for one notch of a wheel
  if (deltaY == 0) return;
  engine::InputCommand c{Kind::Scroll, 0, {}};
  c.scroll = -deltaY / kPixelsPerNotch;
  out->push_back(c);
}

void WebInputTranslator::resized(int width, int height, std::vector<engine::InputCommand>* out) {
  engine::InputCommand c{Kind::Resized, 0, {}};
  c.width = width;
  c.height = height;
  out->push_back(c);
}

void WebInputTranslator::visibility(bool hidden, std::vector<engine::InputCommand>* out) {
  if (hidden) {
    ids_.clear();
    out->push_back({Kind::EnterBackground, 0, {}});
  } else {
    out->push_back({Kind::EnterForeground, 0, {}});
    out->push_back({Kind::Redraw, 0, {}});  // the canvas may have been dropped while hidden
  }
}

void WebInputTranslator::blurred(std::vector<engine::InputCommand>* out) {
  ids_.clear();
  out->push_back({Kind::CancelTouches, 0, {}});
}

}  // namespace web
