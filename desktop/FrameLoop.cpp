// Paces frames with a steady clock; dt is the real time since the last frame (clamped, so a stall
// does not jump the scene ahead). While the Director is stopped, events are still served.
#include "FrameLoop.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "InputTranslator.h"
#include "QuitSignals.h"
#include "engine/Application.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "engine/platform/SdlView.h"

namespace desktop {
namespace {

using Clock = std::chrono::steady_clock;
constexpr double kMaxStepSeconds = 0.1;

engine::TouchPhase phaseOf(InputCommand::Kind kind) {
  switch (kind) {
    case InputCommand::Kind::TouchBegan:
      return engine::TouchPhase::Began;
    case InputCommand::Kind::TouchMoved:
      return engine::TouchPhase::Moved;
    default:
      return engine::TouchPhase::Ended;
  }
}

// Applies one command; false when the program should quit.
bool apply(const InputCommand& c, engine::SdlView* window) {
  engine::Director* director = engine::Director::getInstance();
  engine::Application* app = engine::Application::getInstance();
  switch (c.kind) {
    case InputCommand::Kind::TouchBegan:
    case InputCommand::Kind::TouchMoved:
    case InputCommand::Kind::TouchEnded:
      director->getEventDispatcher()->dispatchTouches(phaseOf(c.kind), {{c.touchId, c.position}});
      break;
    case InputCommand::Kind::BackKey:
      director->getEventDispatcher()->dispatchKeyReleased(engine::KeyCode::BACK);
      break;
    case InputCommand::Kind::ToggleFullscreen:
      window->setFullscreen(!window->isFullscreen());
      break;
    case InputCommand::Kind::Resized:
      window->windowResized(c.width, c.height);
      break;
    case InputCommand::Kind::EnterBackground:
      director->getEventDispatcher()->cancelAllTouches();
      if (app) app->applicationDidEnterBackground();
      break;
    case InputCommand::Kind::EnterForeground:
      if (app) app->applicationWillEnterForeground();
      break;
    case InputCommand::Kind::Quit:
      if (window) window->setOpen(false);
      return false;
  }
  return true;
}

}  // namespace

long runFrameLoop(const FrameLoopSettings& settings) {
  engine::Director* director = engine::Director::getInstance();
  std::unique_ptr<InputTranslator> translator;
  if (settings.window) {
    const engine::Size frame = settings.window->getFrameSize();
    translator = std::make_unique<InputTranslator>(director->getWinSize(), frame);
  }
  std::vector<InputCommand> commands;
  long frames = 0;
  Clock::time_point last = Clock::now();
  Clock::time_point next = last;
  bool running = true;
  while (running && !director->isEndRequested() && !quitSignalled()) {
    if (translator) {
      SDL_Event event;
      commands.clear();
      while (SDL_PollEvent(&event)) translator->translate(event, &commands);
      for (const InputCommand& c : commands) {
        if (!apply(c, settings.window)) running = false;
      }
      if (!running) break;
    }
    const double interval = std::max(director->getAnimationInterval(), 1e-3);
    const Clock::time_point now = Clock::now();
    const double dt = std::min(std::chrono::duration<double>(now - last).count(), kMaxStepSeconds);
    last = now;
    if (settings.perFrame) settings.perFrame();
    engine::AudioEngine::getInstance()->update();
    director->mainLoop(frames == 0 ? static_cast<float>(interval) : static_cast<float>(dt));
    ++frames;
    if (settings.frames > 0 && frames >= settings.frames) break;

    next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval));
    const Clock::time_point after = Clock::now();
    if (next < after) next = after;  // late: do not try to catch up with a burst of frames
    std::this_thread::sleep_until(next);
  }
  return frames;
}

}  // namespace desktop
