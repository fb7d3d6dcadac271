// SDL's audio device: 48 kHz stereo float, the mixer rendering in SDL's callback.
// Opened, watched and closed on the main thread; SDL's environment variables choose the driver.
#pragma once

#include <vector>

namespace engine {
namespace audio {

class Mixer;

class SdlAudioDevice {
 public:
  ~SdlAudioDevice() { close(); }
  // Opens and starts the device. False with `error` set when no device opens. The mixer must
  // outlive the device (it is not owned).
  bool open(Mixer* mixer, int sampleRate, int bufferFrames, const char** error);
  void close();
  bool isOpen() const { return device_ != 0; }
  unsigned id() const { return device_; }  // SDL's id of the open device, 0 when none
  int bufferFrames() const { return bufferFrames_; }

  // A removed device (SDL's device-removed event, or the device found stopped) is closed; until
  // another opens, the mixer is run silently on the main thread at the device's pace, so sounds
  // still end. watch() is called once a frame with monotonic seconds and says what changed.
  enum class Change { None, Lost, Reopened };
  Change watch(double now);
  void markLost();
  bool isLost() const { return lost_; }

 private:
  unsigned device_ = 0;
  bool initedSubsystem_ = false;
  int bufferFrames_ = 0;
  Mixer* mixer_ = nullptr;  // not owned; set by open
  int sampleRate_ = 0;
  bool lost_ = false;
  bool lostReported_ = false;
  double silentSince_ = -1;  // monotonic seconds the silent mixing has reached
  double nextTry_ = 0;
  std::vector<float> silence_;  // scratch for the silent mixing (main thread)
  bool openDevice(const char** error);
};

}  // namespace audio
}  // namespace engine
