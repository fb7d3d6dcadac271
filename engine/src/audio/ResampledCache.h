// One-shot samples resampled once per fixed step, on a worker thread, so that voices at the few
// factors an instrument plays (its strings in the current key) mix from ready PCM.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "audio/ResampledPcm.h"

namespace engine {
namespace audio {

struct Sample;
struct SincKernel;

class ResampledCache {
 public:
  static constexpr size_t kDefaultLimitBytes = size_t{64} << 20;

  ResampledCache();
  ~ResampledCache();
  ResampledCache(const ResampledCache&) = delete;
  ResampledCache& operator=(const ResampledCache&) = delete;

  // Main thread. The PCM of `sample` at `step` if ready, else nullptr. A pair asked for twice (or
  // prepared) is queued for the worker; kernel must stay valid (the SincBank never frees one).
  std::shared_ptr<const ResampledPcm> find(const std::shared_ptr<const Sample>& sample, const SincKernel* kernel,
                                           uint64_t step);
  void prepare(const std::shared_ptr<const Sample>& sample, const SincKernel* kernel, uint64_t step);
  // Blocks until the worker has finished every queued pair.
  void waitUntilIdle();
  // Forgets the pairs of `sample` (all pairs when null); voices keep the PCM they hold.
  void forget(const Sample* sample);
  // The most bytes of PCM kept; the least recently played pairs that no voice holds make room.
  // 0 turns the cache off.
  void setLimitBytes(size_t bytes);
  size_t limitBytes() const { return limit_; }
  size_t bytes();  // PCM held now (ready pairs)

 private:
  using Key = std::pair<const Sample*, uint64_t>;
  struct Entry {
    std::shared_ptr<const Sample> sample;  // kept alive until the worker is done with it
    const SincKernel* kernel = nullptr;
    std::shared_ptr<const ResampledPcm> pcm;  // null until ready
    int plays = 0;
    bool queued = false;
    uint64_t lastUse = 0;
  };
  void queue(const Key& key, Entry& entry);
  bool makeRoom(size_t bytes);  // under mutex_
  void work();

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::map<Key, Entry> entries_;
  std::deque<Key> jobs_;
  bool busy_ = false, stopping_ = false;
  size_t limit_ = kDefaultLimitBytes;
  size_t held_ = 0;  // bytes of ready PCM in entries_
  uint64_t uses_ = 0;
  std::thread worker_;
};

// Resamples `sample` at `step` from its one-shot start to its end with `kernel` (any thread).
std::shared_ptr<ResampledPcm> resampleWhole(const Sample& sample, const SincKernel& kernel, uint64_t step);

}  // namespace audio
}  // namespace engine
