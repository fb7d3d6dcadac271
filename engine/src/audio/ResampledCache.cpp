// The resampled-PCM cache: play counts per (sample, step), a worker thread that renders a pair with
// the mixer's own resampler, and a byte bound kept by dropping the least recently played free pairs.
#include "audio/ResampledCache.h"

#include <algorithm>

#include "audio/FlushDenormals.h"
#include "audio/Mixer.h"
#include "audio/Sample.h"
#include "audio/SincBank.h"
#include "audio/VoiceRender.h"

namespace engine {
namespace audio {
namespace {
constexpr size_t kMaxEntries = 4096;  // pairs counted; beyond this the ones never made are forgotten

// Bytes the PCM of `sample` at `step` will take: its frames from the start on, at the step.
size_t estimateBytes(const Sample& sample, const SincKernel& kernel, uint64_t step) {
  const double stepFrames = static_cast<double>(step) / static_cast<double>(kFixedPointOne);
  const double frames = static_cast<double>(sample.frames - sample.start + kernel.taps) / stepFrames + 1.0;
  return static_cast<size_t>(frames) * sample.channels * sizeof(float);
}
}  // namespace

std::shared_ptr<ResampledPcm> resampleWhole(const Sample& sample, const SincKernel& kernel, uint64_t step) {
  const FlushDenormals flush;  // as on the audio thread
  auto pcm = std::make_shared<ResampledPcm>();
  pcm->channels = sample.channels;
  pcm->start = static_cast<uint64_t>(sample.start) << kFixedPointFracBits;
  pcm->step = step;
  Mixer::Voice voice;
  voice.state = Mixer::Voice::State::Active;
  voice.sample = &sample;
  voice.kernel = &kernel;
  voice.position = pcm->start;
  voice.step = step;
  const size_t reserve = estimateBytes(sample, kernel, step) / (sample.channels * sizeof(float));
  for (int c = 0; c < sample.channels; ++c) pcm->data[c].reserve(reserve);
  auto scratch = std::make_unique<float[][256]>(2);
  auto channels = std::make_unique<float[][Mixer::kChunkFrames]>(2);
  for (;;) {
    const int made = resampleFrames(voice, Mixer::kChunkFrames, scratch.get(), channels.get());
    for (int c = 0; c < sample.channels; ++c) pcm->data[c].insert(pcm->data[c].end(), channels[c], channels[c] + made);
    if (made < Mixer::kChunkFrames) break;
  }
  pcm->frames = static_cast<long long>(pcm->data[0].size());
  return pcm;
}

ResampledCache::ResampledCache() : worker_([this] { work(); }) {}

ResampledCache::~ResampledCache() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

std::shared_ptr<const ResampledPcm> ResampledCache::find(const std::shared_ptr<const Sample>& sample,
                                                         const SincKernel* kernel, uint64_t step) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (limit_ == 0) return nullptr;
  const Key key{sample.get(), step};
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    if (entries_.size() >= kMaxEntries) {
      for (auto e = entries_.begin(); e != entries_.end();) {
        e = !e->second.pcm && !e->second.queued ? entries_.erase(e) : std::next(e);
      }
    }
    it = entries_.emplace(key, Entry{sample, kernel, nullptr, 0, false, 0}).first;
  }
  Entry& entry = it->second;
  entry.lastUse = ++uses_;
  if (entry.pcm) return entry.pcm;
  if (++entry.plays >= 2) queue(key, entry);  // a factor played again is one the instrument returns to
  return nullptr;
}

void ResampledCache::prepare(const std::shared_ptr<const Sample>& sample, const SincKernel* kernel, uint64_t step) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (limit_ == 0) return;
  const Key key{sample.get(), step};
  Entry& entry = entries_.emplace(key, Entry{sample, kernel, nullptr, 0, false, 0}).first->second;
  entry.lastUse = ++uses_;
  if (!entry.pcm) queue(key, entry);
}

void ResampledCache::queue(const Key& key, Entry& entry) {
  if (entry.queued) return;
  const size_t bytes = estimateBytes(*entry.sample, *entry.kernel, key.second);
  if (!makeRoom(bytes)) return;
  held_ += bytes;  // reserved until the PCM is made
  entry.queued = true;
  jobs_.push_back(key);
  wake_.notify_one();
}

bool ResampledCache::makeRoom(size_t bytes) {
  while (held_ + bytes > limit_) {
    auto oldest = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      const bool free = it->second.pcm && it->second.pcm.use_count() == 1;  // no voice holds it
      if (free && (oldest == entries_.end() || it->second.lastUse < oldest->second.lastUse)) oldest = it;
    }
    if (oldest == entries_.end()) return false;
    held_ -= oldest->second.pcm->bytes();
    entries_.erase(oldest);
  }
  return true;
}

void ResampledCache::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (stopping_) return;
    const Key key = jobs_.front();
    jobs_.pop_front();
    auto it = entries_.find(key);
    if (it == entries_.end()) continue;
    const std::shared_ptr<const Sample> sample = it->second.sample;
    const SincKernel* kernel = it->second.kernel;
    const size_t reserved = estimateBytes(*sample, *kernel, key.second);
    busy_ = true;
    lock.unlock();
    std::shared_ptr<const ResampledPcm> pcm = resampleWhole(*sample, *kernel, key.second);
    lock.lock();
    busy_ = false;
    held_ -= reserved;
    it = entries_.find(key);
    if (it != entries_.end() && it->second.queued) {
      it->second.queued = false;
      it->second.pcm = std::move(pcm);
      held_ += it->second.pcm->bytes();
    }
    if (jobs_.empty()) idle_.notify_all();
  }
}

void ResampledCache::waitUntilIdle() {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void ResampledCache::forget(const Sample* sample) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (sample && it->first.first != sample) {
      ++it;
      continue;
    }
    if (it->second.pcm) held_ -= it->second.pcm->bytes();
    const auto job = std::find(jobs_.begin(), jobs_.end(), it->first);
    if (job != jobs_.end()) {  // not yet taken (a pair being made gives its reservation back itself)
      held_ -= estimateBytes(*it->second.sample, *it->second.kernel, it->first.second);
      jobs_.erase(job);
    }
    it = entries_.erase(it);
  }
}

void ResampledCache::setLimitBytes(size_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  limit_ = bytes;
  makeRoom(0);
}

size_t ResampledCache::bytes() {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t total = 0;
  for (const auto& e : entries_) total += e.second.pcm ? e.second.pcm->bytes() : 0;
  return total;
}

}  // namespace audio
}  // namespace engine
