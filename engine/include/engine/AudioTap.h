// A copy of the mixer's output for one reader: the audio thread pushes each mixed buffer into a
// lock-free ring, one other thread pops it. Frames that find the ring full are counted, not kept.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace engine {

class AudioTap {
 public:
  // Room for at least `capacityFrames` interleaved stereo frames (rounded up to a power of two,
  // at least 256). The ring is allocated here, on the caller's thread.
  explicit AudioTap(size_t capacityFrames);
  AudioTap(const AudioTap&) = delete;
  AudioTap& operator=(const AudioTap&) = delete;

  // Producer (the audio thread): copies as many of `frames` as fit, in order; the rest are dropped
  // and counted. Never allocates, locks, logs or blocks.
  void push(const float* interleavedStereo, int frames);
  // Consumer (one reader thread): moves up to `maxFrames` of the oldest frames out; returns how many.
  size_t pop(float* interleavedStereo, size_t maxFrames);

  size_t capacityFrames() const { return mask_ + 1; }
  size_t availableFrames() const;                                                      // pushed and not yet popped
  uint64_t pushedFrames() const { return tail_.load(std::memory_order_acquire); }      // kept since made
  uint64_t droppedFrames() const { return dropped_.load(std::memory_order_relaxed); }  // found it full

 private:
  std::unique_ptr<float[]> ring_;              // 2 x capacity samples
  size_t mask_ = 0;                            // capacity - 1
  alignas(64) std::atomic<uint64_t> head_{0};  // frames popped (written by the consumer)
  alignas(64) std::atomic<uint64_t> tail_{0};  // frames pushed (written by the producer)
  std::atomic<uint64_t> dropped_{0};
};

}  // namespace engine
