// Key rules: repeats first (only a held scrolling key repeats), then the program's own keys, then
// the key itself with its modifier.
#include "KeyRules.h"

namespace host {

using Kind = engine::InputCommand::Kind;
using engine::KeyCode;

void translateKey(bool down, bool repeat, KeyCode key, KeyRole role, bool shift,
                  std::vector<engine::InputCommand>* out) {
  const bool scrolls =
      key == KeyCode::UP_ARROW || key == KeyCode::DOWN_ARROW || key == KeyCode::PAGE_UP || key == KeyCode::PAGE_DOWN;
  if (repeat && !(down && scrolls)) return;
  switch (role) {
    case KeyRole::Fullscreen:
      if (down) out->push_back({Kind::ToggleFullscreen, 0, {}});
      return;
    case KeyRole::Back:
      if (!down) out->push_back({Kind::BackKey, 0, {}});  // on release, as a phone's back key acts
      return;
    case KeyRole::Plain:
      break;
  }
  if (key == KeyCode::NONE) return;
  engine::InputCommand c{down ? Kind::KeyPressed : Kind::KeyReleased, 0, {}};
  c.key = key;
  c.modifiers = shift ? engine::KEY_MODIFIER_SHIFT : engine::KEY_MODIFIER_NONE;
  out->push_back(c);
}

}  // namespace host
