// Fixed-capacity lock-free queue for exactly one producer thread and one consumer thread.
// Storage is inline: pushing and popping never allocate, lock or block.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace engine {
namespace audio {

template <typename T, size_t Capacity>
class SpscQueue {
  static_assert((Capacity & (Capacity - 1)) == 0, "capacity must be a power of two");

 public:
  // Producer side. False when full (the item is not queued).
  bool push(const T& item) {
    const size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail - head_.load(std::memory_order_acquire) == Capacity) return false;
    items_[tail & (Capacity - 1)] = item;
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }
  // Consumer side. False when empty.
  bool pop(T& item) {
    const size_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire)) return false;
    item = items_[head & (Capacity - 1)];
    head_.store(head + 1, std::memory_order_release);
    return true;
  }
  // Free slots as the producer sees them (may grow at any moment, never shrinks behind its back).
  size_t freeSpace() const {
    return Capacity - (tail_.load(std::memory_order_relaxed) - head_.load(std::memory_order_acquire));
  }
  // Only while neither side runs.
  void clear() { head_.store(tail_.load()); }

 private:
  std::array<T, Capacity> items_{};
  alignas(64) std::atomic<size_t> head_{0};  // next item to pop
  alignas(64) std::atomic<size_t> tail_{0};  // next slot to fill
};

}  // namespace audio
}  // namespace engine
