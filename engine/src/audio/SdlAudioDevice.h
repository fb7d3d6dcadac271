// The SDL2 audio device back end: 48 kHz stereo float, the mixer rendering in SDL's callback.
// Opened and closed on the main thread; SDL's environment variables choose the driver.
#pragma once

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
  // Holds the callback off while the main thread touches mixer state directly.
  void lock();
  void unlock();
  int bufferFrames() const { return bufferFrames_; }

 private:
  unsigned device_ = 0;
  bool initedSubsystem_ = false;
  int bufferFrames_ = 0;
};

}  // namespace audio
}  // namespace engine
