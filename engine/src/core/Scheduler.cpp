// Scheduler entries live on the heap so callbacks may add or remove entries while update() runs;
// removed entries are only marked and are compacted once no update is running.
#include "engine/Scheduler.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
// Frame sums that fall a hair short of an interval still count as reaching it.
constexpr double kEpsilon = 1e-6;
}  // namespace

struct Scheduler::Entry {
  SchedulerCallback callback;
  void* target = nullptr;
  std::string key;
  double interval = 0;
  double delay = 0;
  unsigned repeat = 0;  // further runs after the first; REPEAT_FOREVER for no end
  unsigned runs = 0;
  double phase = 0;      // time towards the next run
  double sinceLast = 0;  // passed to the callback
  bool delayDone = true;
  bool paused = false;
  bool removed = false;
};

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

Scheduler::Entry* Scheduler::find(const std::string& key, void* target) const {
  for (const auto& e : entries_) {
    if (!e->removed && e->target == target && e->key == key) return e.get();
  }
  return nullptr;
}

void Scheduler::schedule(SchedulerCallback callback, void* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key) {
  Entry* entry = find(key, target);
  if (entry && updating_ > 0) {
    // The old entry's callback may be the one running now: retire it instead of overwriting it.
    entry->removed = true;
    needsCompaction_ = true;
    entry = nullptr;
  }
  if (!entry) {
    entries_.push_back(std::make_unique<Entry>());
    entry = entries_.back().get();
  }
  entry->callback = std::move(callback);
  entry->target = target;
  entry->key = key;
  entry->interval = std::max(0.0f, interval);
  entry->delay = std::max(0.0f, delay);
  entry->repeat = repeat;
  entry->runs = 0;
  entry->phase = 0;
  entry->sinceLast = 0;
  entry->delayDone = entry->delay <= 0;
  entry->paused = paused;
  entry->removed = false;
}

void Scheduler::schedule(SchedulerCallback callback, void* target, float interval, bool paused,
                         const std::string& key) {
  schedule(std::move(callback), target, interval, REPEAT_FOREVER, 0, paused, key);
}

void Scheduler::unschedule(const std::string& key, void* target) {
  if (Entry* entry = find(key, target)) {
    entry->removed = true;
    needsCompaction_ = true;
    compact();
  }
}

void Scheduler::unscheduleAllForTarget(void* target) {
  for (auto& e : entries_) {
    if (e->target == target && !e->removed) {
      e->removed = true;
      needsCompaction_ = true;
    }
  }
  compact();
}

void Scheduler::unscheduleAll() {
  for (auto& e : entries_) e->removed = true;
  needsCompaction_ = !entries_.empty();
  compact();
}

bool Scheduler::isScheduled(const std::string& key, void* target) const { return find(key, target) != nullptr; }

void Scheduler::pauseTarget(void* target) {
  for (auto& e : entries_) {
    if (e->target == target) e->paused = true;
  }
}

void Scheduler::resumeTarget(void* target) {
  for (auto& e : entries_) {
    if (e->target == target) e->paused = false;
  }
}

bool Scheduler::isTargetPaused(void* target) const {
  for (const auto& e : entries_) {
    if (!e->removed && e->target == target) return e->paused;
  }
  return false;
}

size_t Scheduler::entryCount() const {
  return static_cast<size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return !e->removed; }));
}

void Scheduler::update(float dt) {
  ++updating_;
  const size_t count = entries_.size();  // entries added by callbacks wait for the next update
  for (size_t i = 0; i < count; ++i) {
    Entry* e = entries_[i].get();
    if (e->removed || e->paused) continue;
    e->sinceLast += dt;
    if (!e->delayDone) {
      e->phase += dt;
      if (e->phase + kEpsilon < e->delay) continue;
      e->phase = 0;
      e->delayDone = true;
    } else if (e->interval > 0) {
      e->phase += dt;
      if (e->phase + kEpsilon < e->interval) continue;
      e->phase = std::max(0.0, e->phase - e->interval);
      if (e->phase >= e->interval) e->phase = std::fmod(e->phase, e->interval);  // one run per frame
    }
    const float elapsed = static_cast<float>(e->sinceLast);
    e->sinceLast = 0;
    if (e->repeat != REPEAT_FOREVER && e->runs >= e->repeat) {
      e->removed = true;  // last run: a callback that schedules the same key again makes a new entry
      needsCompaction_ = true;
    }
    ++e->runs;
    e->callback(elapsed);
  }
  --updating_;
  compact();
}

void Scheduler::compact() {
  if (updating_ > 0 || !needsCompaction_) return;
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->removed; }),
                 entries_.end());
  needsCompaction_ = false;
}

}  // namespace engine
