// The microphone as the recorder sees it: a mono 16-bit capture queue that the main thread drains.
// Each program gives the host its own (SDL's capture device on the desktop, the page's worklet).
#pragma once

#include <cstddef>
#include <cstdint>

namespace host {

class CaptureDevice {
 public:
  virtual ~CaptureDevice() = default;
  // Opens the default microphone and starts capturing mono 16-bit samples, asking for `wantedRate`;
  // `rate` is set to the rate it captures at. False (logged) when there is no microphone.
  virtual bool open(int wantedRate, int* rate) = 0;
  // Moves up to `capacity` captured samples out of the queue into `samples`; how many it moved.
  virtual size_t read(int16_t* samples, size_t capacity) = 0;
  // Stops capturing; what is already queued can still be read.
  virtual void pause() = 0;
  // Stops capturing and drops the queue.
  virtual void close() = 0;
};

}  // namespace host
