// Timed callbacks keyed by (target, key): every frame (interval 0) or every `interval` seconds,
// optionally delayed and repeated a number of times. Driven by Director::mainLoop's dt.
#pragma once

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Receives the time in seconds since the callback last ran (or since it was scheduled).
using SchedulerCallback = std::function<void(float dt)>;

class Scheduler {
 public:
  static constexpr unsigned REPEAT_FOREVER = UINT_MAX;

  Scheduler();
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Runs `callback` after `delay` s, then every `interval` s (0: every frame), `repeat` more times
  // after the first (REPEAT_FOREVER: until unscheduled). Scheduling an existing (target, key) again
  // replaces its callback and timing. `target` is not retained; it only groups entries.
  void schedule(SchedulerCallback callback, void* target, float interval, unsigned repeat, float delay, bool paused,
                const std::string& key);
  void schedule(SchedulerCallback callback, void* target, float interval, bool paused, const std::string& key);

  // Safe from inside any callback, including the one being removed.
  void unschedule(const std::string& key, void* target);
  void unscheduleAllForTarget(void* target);
  void unscheduleAll();
  bool isScheduled(const std::string& key, void* target) const;

  // Paused entries keep their timing and do not run (nodes pause while off screen).
  void pauseTarget(void* target);
  void resumeTarget(void* target);
  bool isTargetPaused(void* target) const;

  // Advances every entry by dt and runs the due ones, in scheduling order. Entries scheduled during
  // this call first run on the next one.
  void update(float dt);

  size_t entryCount() const;

 private:
  struct Entry;
  std::vector<std::unique_ptr<Entry>> entries_;
  int updating_ = 0;
  bool needsCompaction_ = false;
  Entry* find(const std::string& key, void* target) const;
  void compact();
};

}  // namespace engine
