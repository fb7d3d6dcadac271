// Paces frames with a steady clock; each frame is the host's frame step over the real time since the
// last one (capped there). Between frames it waits for input, also while the Director is stopped.
#include "FrameLoop.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "FrameStep.h"
#include "InputPump.h"
#include "QuitSignals.h"
#include "engine/Director.h"
#include "engine/sdl/SdlView.h"

namespace desktop {
namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

long runFrameLoop(const FrameLoopSettings& settings) {
  engine::Director* director = engine::Director::getInstance();
  std::unique_ptr<InputPump> input;
  if (settings.window || settings.events)
    input = std::make_unique<InputPump>(director->getOpenGLView(), settings.window);
  if (input && settings.keepAspect) input->setPolicy(engine::ResolutionPolicy::SHOW_ALL);
  long frames = 0;
  Clock::time_point last = Clock::now();
  Clock::time_point next = last;
  bool running = true;
  while (running && !director->isEndRequested() && !quitSignalled()) {
    // Events that came while the last frame was made, then the moves held back since the last frame.
    if (input) {
      if (!input->serveQueued()) break;
      input->flushMoves();
    }
    const double interval = std::max(director->getAnimationInterval(), 1e-3);
    const Clock::time_point now = Clock::now();
    const double dt = host::frameStepSeconds(frames, std::chrono::duration<double>(now - last).count(), interval);
    last = now;
    if (settings.perFrame) settings.perFrame();
    host::stepFrame(dt);
    ++frames;
    if (settings.frames > 0 && frames >= settings.frames) break;

    next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval));
    const Clock::time_point after = Clock::now();
    if (next < after) next = after;  // late: do not try to catch up with a burst of frames
    // Until the next frame, presses, lifts and keys are dispatched the moment they arrive.
    if (input) {
      running = input->serveUntil(next);
    } else {
      std::this_thread::sleep_until(next);
    }
  }
  return frames;
}

}  // namespace desktop
