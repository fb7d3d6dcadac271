// A reading per hop over the newest history: an attack (the level jumps) frees the search and
// waits until the refining windows lie mostly in the new sound; the first pitch read is then held,
// and later analyses look for the period only near it, so a decaying string keeps its octave.
#include "tuner/PitchTracker.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr double kHopSeconds = 0.0107;
constexpr double kAttackRise = 1.6;         // the level this many times the last hop's: a pluck
constexpr double kSettleSeconds = 0.035;    // after an attack, before the first reading
constexpr double kSettlePeriods = 5.5;      // ... and at least this many periods of the new tone
constexpr double kLetGoSeconds = 0.25;      // unread this long: the held pitch is let go
constexpr double kAttackGapSeconds = 0.05;  // a second rise this soon is the same pluck

}  // namespace

PitchTracker::PitchTracker(int sampleRate)
    : detector_(sampleRate, kLowestHz, kHighestHz),
      hop_(static_cast<size_t>(kHopSeconds * sampleRate)),
      buffer_(detector_.historySize() * 2 + static_cast<size_t>(0.1 * sampleRate), 0.0f) {
  reset();
}

void PitchTracker::reset() {
  std::fill(buffer_.begin(), buffer_.end(), 0.0f);
  // Starts full of silence, so the first reading needs only a hop.
  fill_ = detector_.historySize();
  analysedTo_ = fill_;
  streamAt_ = 0;
  lastLevel_ = 0;
  lockedHz_ = 0;
  ringingHz_ = 0;
  sinceAttack_ = 0;
  unheardSamples_ = 0;
  attackPending_ = false;
}

void PitchTracker::push(const float* samples, size_t count) {
  const size_t history = detector_.historySize();
  while (count > 0) {
    if (fill_ == buffer_.size()) {
      // Keep the newest history; analyses that fell out of it are skipped.
      const size_t drop = fill_ - history;
      std::memmove(buffer_.data(), buffer_.data() + drop, history * sizeof(float));
      fill_ = history;
      analysedTo_ = analysedTo_ > drop + history ? analysedTo_ - drop : history;
    }
    const size_t n = std::min(count, buffer_.size() - fill_);
    std::memcpy(buffer_.data() + fill_, samples, n * sizeof(float));
    fill_ += n;
    streamAt_ += n;
    samples += n;
    count -= n;
  }
}

bool PitchTracker::next(TrackedPitch* reading) {
  if (fill_ < analysedTo_ + hop_) return false;
  analysedTo_ += hop_;
  const size_t history = detector_.historySize();
  const float* stretch = buffer_.data() + (analysedTo_ - history);
  const int rate = detector_.sampleRate();

  *reading = TrackedPitch();
  reading->endSample = streamAt_ - (fill_ - analysedTo_);
  sinceAttack_ += hop_;

  PitchReading heard = detector_.analyse(stretch, lockedHz_, ringingHz_, static_cast<size_t>(sinceAttack_));
  reading->level = heard.level;
  const bool rose = heard.level > PitchDetector::kSilenceLevel && heard.level > kAttackRise * lastLevel_;
  lastLevel_ = heard.level;
  if (rose && (!attackPending_ || sinceAttack_ > kAttackGapSeconds * rate)) {
    attackPending_ = true;
    sinceAttack_ = hop_ / 2;
    if (lockedHz_ > 0) ringingHz_ = lockedHz_;
    lockedHz_ = 0;
    heard = detector_.analyse(stretch, 0, ringingHz_, static_cast<size_t>(sinceAttack_));
  }
  if (!heard.voiced) {
    unheardSamples_ += hop_;
    if (lockedHz_ > 0 && unheardSamples_ > kLetGoSeconds * rate) lockedHz_ = 0;
    return true;
  }
  if (attackPending_) {
    const double settle = std::max(kSettleSeconds * rate, kSettlePeriods * rate / heard.hz);
    if (static_cast<double>(sinceAttack_) < settle) return true;
  }
  unheardSamples_ = 0;
  reading->heard = true;
  reading->hz = heard.hz;
  reading->attack = attackPending_;
  attackPending_ = false;
  lockedHz_ = heard.hz;
  return true;
}
