// The page's microphone: the capture worklet (gz-capture-worklet.js) converts what getUserMedia hears
// to 16-bit samples in a ring in the module's shared memory; the main thread reads them from there.
#pragma once

#include "CaptureDevice.h"

namespace web {

class PageCaptureDevice : public host::CaptureDevice {
 public:
  // Open only once the page has a microphone: the player picked it and allowed it (microphone.js).
  bool open(int wantedRate, int* rate) override;
  size_t read(int16_t* samples, size_t capacity) override;
  void pause() override;
  void close() override;
};

}  // namespace web
