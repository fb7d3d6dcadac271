// The tuner's microphone on the desktop: the recorder's capture device (SDL's default microphone,
// queued for the main thread), opened only while the tuner page listens.
#pragma once

#include <memory>

#include "SdlCaptureDevice.h"
#include "tuner/TunerMicrophone.h"

namespace desktop {

class CaptureTunerMicrophone : public TunerMicrophone {
 public:
  CaptureTunerMicrophone() : device_(std::make_unique<SdlCaptureDevice>()) {}
  explicit CaptureTunerMicrophone(std::unique_ptr<host::CaptureDevice> device) : device_(std::move(device)) {}

  // A desktop program asks no one: the device opens or there is none.
  Access ask() override { return Access::Granted; }
  bool open(int wantedRate, int* rate) override { return device_->open(wantedRate, rate); }
  size_t read(int16_t* samples, size_t capacity) override { return device_->read(samples, capacity); }
  void close() override { device_->close(); }

 private:
  std::unique_ptr<host::CaptureDevice> device_;
};

}  // namespace desktop
