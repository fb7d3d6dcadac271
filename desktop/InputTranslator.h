// Turns SDL events into what the app understands: touches (mouse left button = one touch, fingers =
// multi-touch with small stable ids) in design units of view space, the back key, and window commands.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <vector>

#include "engine/Types.h"
#include "engine/View.h"

namespace desktop {

struct InputCommand {
  enum class Kind { TouchBegan, TouchMoved, TouchEnded, BackKey, ToggleFullscreen, Resized, Quit,
                    EnterBackground, EnterForeground };
  Kind kind;
  int touchId = 0;        // touches: 0 for the mouse, fingers take the lowest free id
  engine::Vec2 position;  // touches: design units, origin top-left, y down
  int width = 0, height = 0;  // Resized: new window size in pixels
};

class InputTranslator {
 public:
  // `windowPixels`: the window's current size; it follows Resized events from then on.
  InputTranslator(const engine::Size& designSize, const engine::Size& windowPixels);

  // Appends the commands this event means (none for events the app does not use).
  void translate(const SDL_Event& event, std::vector<InputCommand>* out);
  // SHOW_ALL: the design area is letterboxed in the window (--keep-aspect); default EXACT_FIT.
  void setPolicy(engine::ResolutionPolicy policy) { policy_ = policy; }

 private:
  engine::Vec2 fromWindowPixels(int x, int y) const;
  engine::Vec2 fromNormalized(float x, float y) const;
  int takeFreeId() const;
  bool idInUse(int id) const;

  engine::Size designSize_;
  engine::Size windowPixels_;
  engine::ResolutionPolicy policy_ = engine::ResolutionPolicy::EXACT_FIT;
  bool mouseDown_ = false;
  std::map<int64_t, int> fingers_;  // SDL finger id -> touch id
};

}  // namespace desktop
