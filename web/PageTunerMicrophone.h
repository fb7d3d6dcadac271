// The tuner's microphone on the page: asked for when the tuner opens (tuner-microphone.js, the
// browser's prompt), heard through the capture worklet's ring as the recorder hears it.
#pragma once

#include "PageCaptureDevice.h"
#include "tuner/TunerMicrophone.h"

namespace web {

class PageTunerMicrophone : public TunerMicrophone {
 public:
  Access ask() override;
  bool open(int wantedRate, int* rate) override { return device_.open(wantedRate, rate); }
  size_t read(int16_t* samples, size_t capacity) override { return device_.read(samples, capacity); }
  // Stops capturing and lets the page give the microphone back (unless recordings use it).
  void close() override;

 private:
  PageCaptureDevice device_;
};

}  // namespace web
