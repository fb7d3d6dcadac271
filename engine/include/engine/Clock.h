// Clocks: the wall clock in whole seconds with its local-time breakdown, and a monotonic clock.
// Tests can install a fake wall clock.
#pragma once

#include <cstdint>

namespace engine {

struct LocalTime {
  int year = 1970;
  int month = 1;    // 1..12
  int day = 1;      // 1..31
  int hour = 0;     // 0..23
  int minute = 0;   // 0..59
  int second = 0;   // 0..60
  int weekday = 4;  // 0 = Sunday
  int yearDay = 0;  // 0..365
};

// Seconds since 1970-01-01 UTC (the fake value when one is set).
int64_t wallClockSeconds();
// Breakdown of a wall-clock time in the local time zone.
LocalTime localTime(int64_t secondsSinceEpoch);
LocalTime localTimeNow();

// Fixes wallClockSeconds() to `secondsSinceEpoch` until clearFakeWallClock().
void setFakeWallClock(int64_t secondsSinceEpoch);
void clearFakeWallClock();

// Seconds from an arbitrary start, never going back (frame pacing).
double monotonicSeconds();

}  // namespace engine
