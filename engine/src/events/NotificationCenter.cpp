// Notification centre: observers are marked removed during a post and compacted afterwards,
// so a callback may safely remove itself or others.
#include "engine/NotificationCenter.h"

#include <algorithm>

namespace engine {

NotificationCenter* NotificationCenter::getInstance() {
  static NotificationCenter center;
  return &center;
}

void NotificationCenter::addObserver(const void* target, const std::string& name, Callback callback) {
  observers_.push_back(Observer{target, name, std::move(callback), nextSerial_++, false});
}

void NotificationCenter::removeObserver(const void* target, const std::string& name) {
  for (Observer& o : observers_) {
    if (o.target == target && o.name == name) o.removed = true;
  }
  compact();
}

void NotificationCenter::removeAllObservers(const void* target) {
  for (Observer& o : observers_) {
    if (o.target == target) o.removed = true;
  }
  compact();
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
  if (object) object->retain();
  const unsigned long lastSerial = nextSerial_;
  ++posting_;
  // Index loop: callbacks may append observers (which reallocates); those are skipped by serial.
  for (size_t i = 0; i < observers_.size(); ++i) {
    if (observers_[i].removed || observers_[i].serial >= lastSerial || observers_[i].name != name) continue;
    Callback callback = observers_[i].callback;
    callback(object);
  }
  --posting_;
  compact();
  if (object) object->release();
}

size_t NotificationCenter::observerCount(const std::string& name) const {
  return static_cast<size_t>(std::count_if(observers_.begin(), observers_.end(),
                                           [&](const Observer& o) { return !o.removed && o.name == name; }));
}

void NotificationCenter::reset() {
  for (Observer& o : observers_) o.removed = true;
  compact();
}

void NotificationCenter::compact() {
  if (posting_ > 0) return;
  observers_.erase(std::remove_if(observers_.begin(), observers_.end(), [](const Observer& o) { return o.removed; }),
                   observers_.end());
}

}  // namespace engine
