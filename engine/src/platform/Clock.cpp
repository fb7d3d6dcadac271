// Wall clock (with an optional fake for tests), local-time breakdown and the monotonic clock.
#include "engine/Clock.h"

#include <chrono>
#include <ctime>

namespace engine {
namespace {
bool fakeSet = false;
int64_t fakeSeconds = 0;
}  // namespace

int64_t wallClockSeconds() {
  if (fakeSet) return fakeSeconds;
  return static_cast<int64_t>(std::time(nullptr));
}

LocalTime localTime(int64_t secondsSinceEpoch) {
  const std::time_t t = static_cast<std::time_t>(secondsSinceEpoch);
  std::tm parts{};
  LocalTime out;
  if (!localtime_r(&t, &parts)) return out;
  out.year = parts.tm_year + 1900;
  out.month = parts.tm_mon + 1;
  out.day = parts.tm_mday;
  out.hour = parts.tm_hour;
  out.minute = parts.tm_min;
  out.second = parts.tm_sec;
  out.weekday = parts.tm_wday;
  out.yearDay = parts.tm_yday;
  return out;
}

LocalTime localTimeNow() { return localTime(wallClockSeconds()); }

void setFakeWallClock(int64_t secondsSinceEpoch) {
  fakeSet = true;
  fakeSeconds = secondsSinceEpoch;
}

void clearFakeWallClock() { fakeSet = false; }

double monotonicSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace engine
