// The tap's single-producer single-consumer ring of stereo frames: each side copies in at most
// two pieces (before and after the ring's end) and publishes its position with release order.
#include "engine/AudioTap.h"

#include <algorithm>
#include <cstring>

namespace engine {

AudioTap::AudioTap(size_t capacityFrames) {
  size_t capacity = 256;
  while (capacity < capacityFrames) capacity <<= 1;
  ring_.reset(new float[2 * capacity]());
  mask_ = capacity - 1;
}

void AudioTap::push(const float* interleavedStereo, int frames) {
  if (frames <= 0) return;
  const uint64_t tail = tail_.load(std::memory_order_relaxed);
  const uint64_t room = capacityFrames() - (tail - head_.load(std::memory_order_acquire));
  const size_t count = static_cast<size_t>(std::min<uint64_t>(room, static_cast<uint64_t>(frames)));
  if (count < static_cast<size_t>(frames)) dropped_.fetch_add(frames - count, std::memory_order_relaxed);
  if (count == 0) return;
  const size_t start = static_cast<size_t>(tail) & mask_;
  const size_t first = std::min(count, capacityFrames() - start);
  std::memcpy(ring_.get() + 2 * start, interleavedStereo, 2 * first * sizeof(float));
  std::memcpy(ring_.get(), interleavedStereo + 2 * first, 2 * (count - first) * sizeof(float));
  tail_.store(tail + count, std::memory_order_release);
}

size_t AudioTap::pop(float* interleavedStereo, size_t maxFrames) {
  const uint64_t head = head_.load(std::memory_order_relaxed);
  const size_t count = static_cast<size_t>(std::min<uint64_t>(tail_.load(std::memory_order_acquire) - head, maxFrames));
  if (count == 0) return 0;
  const size_t start = static_cast<size_t>(head) & mask_;
  const size_t first = std::min(count, capacityFrames() - start);
  std::memcpy(interleavedStereo, ring_.get() + 2 * start, 2 * first * sizeof(float));
  std::memcpy(interleavedStereo + 2 * first, ring_.get(), 2 * (count - first) * sizeof(float));
  head_.store(head + count, std::memory_order_release);
  return count;
}

size_t AudioTap::availableFrames() const {
  return static_cast<size_t>(tail_.load(std::memory_order_acquire) - head_.load(std::memory_order_acquire));
}

}  // namespace engine
