// Process-wide notifications by name, with an optional reference-counted object.
// Main thread only. Observers may add or remove observers from inside a callback.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Ref.h"

namespace engine {

class NotificationCenter {
 public:
  // `object` is borrowed for the duration of the call; retain it to keep it.
  using Callback = std::function<void(Ref* object)>;

  static NotificationCenter* getInstance();

  // `target` only identifies the observer for removal; it is not retained.
  void addObserver(const void* target, const std::string& name, Callback callback);
  void removeObserver(const void* target, const std::string& name);
  void removeAllObservers(const void* target);
  // Calls every observer of `name` registered before the post, in registration order.
  void postNotification(const std::string& name, Ref* object = nullptr);
  size_t observerCount(const std::string& name) const;
  // Drops every observer (tests reset the process state between cases).
  void reset();

 private:
  struct Observer {
    const void* target;
    std::string name;
    Callback callback;
    unsigned long serial;
    bool removed;
  };
  std::vector<Observer> observers_;
  unsigned long nextSerial_ = 1;
  int posting_ = 0;
  void compact();
};

}  // namespace engine
