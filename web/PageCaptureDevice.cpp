// The ring the capture worklet fills: counters and flags as 32-bit words the worklet reads with
// Atomics, then the samples. The worklet writes only while `on` is set and counts what did not fit.
#include "PageCaptureDevice.h"

#include <emscripten.h>

#include <atomic>
#include <cstdint>

#include "engine/Log.h"

namespace web {
namespace {
constexpr uint32_t kRingSamples = uint32_t{1} << 17;  // 2.7 s at 48 kHz; drained every 0.25 s

// Laid out for the worklet: six 32-bit words, then the samples.
struct CaptureRing {
  std::atomic<uint32_t> written{0};  // samples the worklet has put in
  std::atomic<uint32_t> read{0};     // samples the main thread has taken out
  std::atomic<uint32_t> on{0};       // 1 while a recording captures
  std::atomic<uint32_t> dropped{0};  // samples the full ring could not take (set by the worklet)
  std::atomic<uint32_t> rate{0};     // the microphone's sample rate; 0 while the page has none
  uint32_t capacity = kRingSamples;
  int16_t samples[kRingSamples] = {};
};
alignas(16) CaptureRing gRing;
}  // namespace

bool PageCaptureDevice::open(int, int* rate) {
  const uint32_t pageRate = gRing.rate.load(std::memory_order_acquire);
  if (pageRate == 0) {
    engine::logWarning("web", "microphone: the page has none (not chosen, not allowed or not present)");
    return false;
  }
  gRing.read.store(gRing.written.load(std::memory_order_acquire), std::memory_order_release);  // nothing stale
  gRing.dropped.store(0, std::memory_order_relaxed);
  gRing.on.store(1, std::memory_order_release);
  *rate = static_cast<int>(pageRate);
  return true;
}

size_t PageCaptureDevice::read(int16_t* samples, size_t capacity) {
  const uint32_t written = gRing.written.load(std::memory_order_acquire);
  uint32_t read = gRing.read.load(std::memory_order_relaxed);
  size_t count = 0;
  for (; count < capacity && read != written; ++count, ++read) samples[count] = gRing.samples[read % kRingSamples];
  gRing.read.store(read, std::memory_order_release);
  return count;
}

void PageCaptureDevice::pause() { gRing.on.store(0, std::memory_order_release); }

void PageCaptureDevice::close() {
  pause();
  const uint32_t dropped = gRing.dropped.exchange(0);
  if (dropped > 0) engine::logWarning("web", "microphone: %u samples were lost (the ring was full)", dropped);
  gRing.read.store(gRing.written.load(std::memory_order_acquire), std::memory_order_release);
}

}  // namespace web

// Where the capture worklet writes (microphone.js hands it to the worklet).
extern "C" EMSCRIPTEN_KEEPALIVE void* gz_capture_ring() { return &web::gRing; }
