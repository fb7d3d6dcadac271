// Input between frames: SDL's wait with a time-out up to the next frame, the translation, and the
// dispatch in the order the events were made (held moves go out before any later press, lift or key).
#include "InputPump.h"

#include <SDL.h>

#include <thread>

#include "engine/AudioEngine.h"
#include "engine/sdl/SdlView.h"

namespace desktop {
namespace {

// SDL's removal of the playback device the engine plays on (by its id; capture devices are the
// microphone's): the engine plays on silently until a device appears.
void noteAudioDeviceRemoved(const SDL_AudioDeviceEvent& removed) {
  engine::AudioEngine* audio = engine::AudioEngine::getInstance();
  if (!removed.iscapture && removed.which != 0 && removed.which == audio->getDeviceId()) audio->deviceRemoved();
}

}  // namespace

InputPump::InputPump(const engine::View* view, engine::SdlView* window)
    : translator_(view), window_(window), dispatch_(&window_) {}

bool InputPump::serveUntil(Clock::time_point deadline) {
  for (;;) {
    SDL_Event event;
    const Clock::time_point now = Clock::now();
    const long long left =
        now < deadline ? std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() : 0;
    const bool got = left > 0 ? SDL_WaitEventTimeout(&event, static_cast<int>(left)) != 0 : SDL_PollEvent(&event) != 0;
    if (!got) {
      if (Clock::now() < deadline) std::this_thread::sleep_until(deadline);  // the last part of a millisecond
      return true;
    }
    if (event.type == SDL_AUDIODEVICEREMOVED) noteAudioDeviceRemoved(event.adevice);
    commands_.clear();
    translator_.translate(event, &commands_);
    if (!apply(commands_)) return false;
  }
}

bool InputPump::serveQueued() { return serveUntil(Clock::now()); }

void InputPump::Window::toggleFullscreen() {
  if (view_) view_->setFullscreen(!view_->isFullscreen());
}

void InputPump::Window::resized(int width, int height) {
  if (view_) view_->windowResized(width, height);
}

void InputPump::Window::close() {
  if (view_) view_->setOpen(false);
}

}  // namespace desktop
