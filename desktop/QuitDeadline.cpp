// A watchdog thread waits on a condition for the work to end; if the wait times out it reports and
// calls _Exit, which runs no destructors that could wait on the hung work.
#include "QuitDeadline.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace desktop {

void runBeforeDeadline(double seconds, const std::function<void()>& work, const std::function<void()>& tooLate) {
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(mutex);
    if (ended.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return done; })) return;
    tooLate();
    std::_Exit(1);
  });
  work();
  {
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
  }
  ended.notify_one();
  watchdog.join();
}

}  // namespace desktop
