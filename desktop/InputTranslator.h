// Turns SDL events into what the app understands: touches (mouse left button = one touch, fingers =
// multi-touch with small stable ids) in design units of view space, keys, and window commands.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "engine/Event.h"
#include "engine/InputCommand.h"
#include "engine/Types.h"
#include "engine/View.h"

namespace desktop {

using InputCommand = engine::InputCommand;

// The engine key at a physical key's place (as on a US keyboard), NONE for keys the app has no use for.
engine::KeyCode keyCodeForScancode(SDL_Scancode scancode);

class InputTranslator {
 public:
  // `view` converts window pixels to design units (its frame size follows the window once a Resized
  // command is applied). Borrowed: it must outlive the translator.
  explicit InputTranslator(const engine::View* view);

  // Appends the commands this event means (none for events the app does not use).
  void translate(const SDL_Event& event, std::vector<InputCommand>* out);
  // SHOW_ALL: the design area is letterboxed in the window (--keep-aspect); default EXACT_FIT.
  void setPolicy(engine::ResolutionPolicy policy) { policy_ = policy; }

 private:
  engine::Vec2 toDesign(const engine::Vec2& pixel) const;
  engine::Vec2 fromWindowPixels(int x, int y) const;
  engine::Vec2 fromNormalized(float x, float y) const;
  void forgetTouches() { ids_.clear(); }

  const engine::View* view_;
  engine::ResolutionPolicy policy_ = engine::ResolutionPolicy::EXACT_FIT;
  engine::TouchIds ids_;  // SDL finger ids to touch ids
};

}  // namespace desktop
