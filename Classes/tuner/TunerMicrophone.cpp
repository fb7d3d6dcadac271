// The current microphone, and the listening's states: asking, listening, refused, missing, lost
// (and back to listening when the device returns).
#include "tuner/TunerMicrophone.h"

#include "engine/Log.h"

namespace {
const char* const kTag = "tuner";
constexpr int kWantedRate = 48000;
constexpr size_t kReadChunk = 4096;
TunerMicrophone* gMicrophone = nullptr;
}  // namespace

void TunerMicrophone::setCurrent(TunerMicrophone* microphone) { gMicrophone = microphone; }
TunerMicrophone* TunerMicrophone::current() { return gMicrophone; }

void TunerListening::stop() {
  if (open_ && microphone_ != nullptr) microphone_->close();
  open_ = false;
}

void TunerListening::tryOpen(double now) {
  lastTryAt_ = now;
  int rate = 0;
  if (!microphone_->open(kWantedRate, &rate) || rate <= 0) {
    if (hearing_ != TunerHearing::Lost) hearing_ = TunerHearing::Missing;
    return;
  }
  open_ = true;
  if (tracker_ == nullptr || rate != rate_) {
    rate_ = rate;
    tracker_ = std::make_unique<PitchTracker>(rate);
  } else {
    tracker_->reset();
  }
  captured_.resize(kReadChunk);
  samples_.resize(kReadChunk);
  lastSoundAt_ = now;
  hearing_ = TunerHearing::Listening;
  engine::log(kTag, "listening at %d Hz", rate);
}

bool TunerListening::advance(double now) {
  if (microphone_ == nullptr) {
    hearing_ = TunerHearing::Missing;
    return false;
  }
  if (!open_) {
    if (hearing_ == TunerHearing::Asking) {
      const TunerMicrophone::Access access = microphone_->ask();
      if (access == TunerMicrophone::Access::Asking) return false;
      if (access != TunerMicrophone::Access::Granted) {
        hearing_ = access == TunerMicrophone::Access::Refused ? TunerHearing::Refused : TunerHearing::Missing;
        engine::logWarning(kTag, "no microphone to tune by (%s)",
                           hearing_ == TunerHearing::Refused ? "refused" : "none");
        return false;
      }
      tryOpen(now);
    } else if (hearing_ == TunerHearing::Lost && now - lastTryAt_ >= kRetrySeconds) {
      if (microphone_->ask() == TunerMicrophone::Access::Granted) tryOpen(now);
    }
    if (!open_) return false;
  }
  bool any = false;
  for (;;) {
    const size_t n = microphone_->read(captured_.data(), captured_.size());
    if (n == 0) break;
    any = true;
    for (size_t i = 0; i < n; ++i) samples_[i] = static_cast<float>(captured_[i]) / 32768.0f;
    tracker_->push(samples_.data(), n);
    if (n < captured_.size()) break;
  }
  if (any) {
    lastSoundAt_ = now;
  } else if (now - lastSoundAt_ > kLostSeconds) {
    engine::logWarning(kTag, "the microphone stopped bringing sound");
    microphone_->close();
    open_ = false;
    hearing_ = TunerHearing::Lost;
    lastTryAt_ = now;
    return false;
  }
  return true;
}
