// What the tuner page shows, from the readings: the string heard (the nearest of the key, or the
// one picked), how far it is in cents, and which strings have been held in tune. Plain C++, no
// engine; time in seconds from the caller's clock.
#pragma once

#include <array>

#include "tuner/PitchTracker.h"
#include "tuner/TunerStrings.h"

class TunerSession {
 public:
  static constexpr double kInTuneCents = 3;          // the green zone, either way
  static constexpr double kHoldSeconds = 0.5;        // held in it this long: the string is marked
  static constexpr double kShownSeconds = 0.2;       // a reading stays shown this long without a new one
  static constexpr double kSmoothingSeconds = 0.05;  // the needle's time constant

  TunerSession();

  // Key 1..7 and A4 in 435..445 Hz (others are refused, false). Either clears the marks.
  bool setKey(int key);
  bool setA4(int hz);
  int key() const { return key_; }
  int a4() const { return a4_; }
  const TunerString& xian(int i) const { return strings_[static_cast<size_t>(validXian(i) ? i : 0)]; }

  // A string to tune alone (0..20), or -1: the nearest string of the key to what is heard.
  void pickXian(int i);
  int pickedXian() const { return picked_; }

  void hear(const TrackedPitch& reading, double now);
  // Nothing came (the microphone was lost or stopped): the reading goes after kShownSeconds.
  void update(double now);

  bool hasReading() const { return shown_; }
  int heardXian() const { return heard_; }  // -1 while nothing is read
  double cents() const { return cents_; }   // the needle: smoothed, from the heard string
  double hz() const { return hz_; }         // the last reading
  bool inTune() const { return shown_ && cents_ >= -kInTuneCents && cents_ <= kInTuneCents; }
  bool tuned(int i) const { return validXian(i) && tuned_[static_cast<size_t>(i)]; }

 private:
  int key_ = 1;
  int a4_ = kTunerDefaultA4;
  std::array<TunerString, kXianCount> strings_;
  std::array<bool, kXianCount> tuned_{};
  int picked_ = -1;
  int heard_ = -1;
  bool shown_ = false;
  double cents_ = 0, hz_ = 0;
  double lastReadingAt_ = -1;
  double inZoneSince_ = -1;  // when the heard string entered the green zone, -1 when out of it
  void retune();
  int nearestXian(double hz) const;
};
