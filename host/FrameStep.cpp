// The frame step: the audio engine's main-thread update before the Director's step, so that the
// scene sees which sounds ended before it plays the frame's new ones.
#include "FrameStep.h"

#include <algorithm>

#include "engine/AudioEngine.h"
#include "engine/Director.h"

namespace host {

double frameStepSeconds(long framesRun, double secondsSinceLast, double interval) {
  if (framesRun == 0) return interval;
  return std::min(secondsSinceLast, kMaxStepSeconds);
}

void stepFrame(double dt) {
  engine::AudioEngine::getInstance()->update();
  engine::Director::getInstance()->mainLoop(static_cast<float>(dt));
}

}  // namespace host
