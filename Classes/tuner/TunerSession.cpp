// The needle follows the readings with a short exponential smoothing, started afresh at each
// pluck and at each change of string, so it neither jitters nor drags from the last string.
#include "tuner/TunerSession.h"

#include <cmath>

TunerSession::TunerSession() { retune(); }

void TunerSession::retune() {
  strings_ = tunerStringsOf(key_, a4_);
  tuned_.fill(false);
  inZoneSince_ = -1;
}

bool TunerSession::setKey(int key) {
  if (key < 1 || key > 7) return false;
  key_ = key;
  retune();
  return true;
}

bool TunerSession::setA4(int hz) {
  if (hz < kTunerLowestA4 || hz > kTunerHighestA4) return false;
  a4_ = hz;
  retune();
  return true;
}

void TunerSession::pickXian(int i) {
  picked_ = validXian(i) ? i : -1;
  inZoneSince_ = -1;
}

int TunerSession::nearestXian(double hz) const {
  int best = 0;
  double bestDistance = 1e9;
  for (int i = 0; i < kXianCount; ++i) {
    const double distance = std::fabs(std::log2(hz / strings_[static_cast<size_t>(i)].hz));
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return best;
}

void TunerSession::hear(const TrackedPitch& reading, double now) {
  if (!reading.heard || reading.hz <= 0) {
    update(now);
    return;
  }
  const int xian = picked_ >= 0 ? picked_ : nearestXian(reading.hz);
  const double cents = 1200.0 * std::log2(reading.hz / strings_[static_cast<size_t>(xian)].hz);
  const bool fresh = !shown_ || reading.attack || xian != heard_;
  if (fresh) {
    cents_ = cents;
    inZoneSince_ = -1;
  } else {
    const double dt = now - lastReadingAt_;
    cents_ += (cents - cents_) * (1 - std::exp(-(dt > 0 ? dt : 0) / kSmoothingSeconds));
  }
  heard_ = xian;
  hz_ = reading.hz;
  shown_ = true;
  lastReadingAt_ = now;
  if (!inTune()) {
    inZoneSince_ = -1;
    return;
  }
  if (inZoneSince_ < 0) inZoneSince_ = now;
  if (now - inZoneSince_ >= kHoldSeconds) tuned_[static_cast<size_t>(xian)] = true;
}

void TunerSession::update(double now) {
  if (!shown_ || now - lastReadingAt_ <= kShownSeconds) return;
  shown_ = false;
  heard_ = -1;
  inZoneSince_ = -1;
}
