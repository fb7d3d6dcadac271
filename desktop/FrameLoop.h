// The desktop frame loop: one Director step per frame at the Director's interval, SDL events waited
// for in between; until the window closes, the app asks to end, or a given number of frames has run.
#pragma once

#include <functional>

namespace engine {
class SdlView;
}

namespace desktop {

struct FrameLoopSettings {
  engine::SdlView* window = nullptr;  // null when headless (no events, no window); not owned
  bool events = false;                // serve SDL events even without a window (through the Director's view)
  int frames = 0;                     // > 0: stop after this many frames
  bool keepAspect = false;            // the window letterboxes the design area; touches follow
  std::function<void()> perFrame;     // called once a frame before the Director step (may be empty)
};

// Returns the number of frames run.
long runFrameLoop(const FrameLoopSettings& settings);

}  // namespace desktop
