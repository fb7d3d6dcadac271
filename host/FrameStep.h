// The frame step both programs take: how much time a frame moves the app on, and the step itself
// (the audio engine's main-thread work, then the Director's step).
#pragma once

namespace host {

// A stall (a slow frame, a hidden page, a busy machine) moves the scene on by this much at most,
// so that it does not jump ahead.
constexpr double kMaxStepSeconds = 0.1;

// Seconds the next frame covers: `interval` (the Director's) for the first frame, else the real
// time since the last one, capped at kMaxStepSeconds.
double frameStepSeconds(long framesRun, double secondsSinceLast, double interval);

// One frame of `dt` seconds: the audio engine's update (finished voices collected, the music
// decoded where the frame loop decodes it, the device watched), then the Director's step.
void stepFrame(double dt);

}  // namespace host
