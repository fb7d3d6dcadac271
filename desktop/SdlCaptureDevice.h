// The desktop's microphone: SDL's default capture device without a callback, SDL queueing the audio
// for the main thread to dequeue, so none of our code runs on the audio thread.
#pragma once

#include <SDL.h>

#include "CaptureDevice.h"

namespace desktop {

class SdlCaptureDevice : public host::CaptureDevice {
 public:
  SdlCaptureDevice() = default;
  SdlCaptureDevice(const SdlCaptureDevice&) = delete;
  SdlCaptureDevice& operator=(const SdlCaptureDevice&) = delete;
  ~SdlCaptureDevice() override;

  bool open(int wantedRate, int* rate) override;
  size_t read(int16_t* samples, size_t capacity) override;
  void pause() override;
  void close() override;

 private:
  SDL_AudioDeviceID device_ = 0;
  bool audioInitialised_ = false;
};

}  // namespace desktop
