// The microphone as the tuner hears it, and the listening the tuner page runs on it. The platform
// gives its microphone (setCurrent) once at start; without one the page says there is none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "tuner/PitchTracker.h"

class TunerMicrophone {
 public:
  enum class Access { Granted, Asking, Refused, Missing };
  virtual ~TunerMicrophone() = default;
  // Whether the microphone may be opened, asking the player first where the platform does (the
  // page: the browser's prompt). Called every frame until it answers other than Asking.
  virtual Access ask() = 0;
  // Starts capturing mono 16-bit samples near `wantedRate`; `rate` is set to the rate it captures
  // at. False when there is no capture device.
  virtual bool open(int wantedRate, int* rate) = 0;
  // Moves up to `capacity` captured samples into `samples`; how many it moved.
  virtual size_t read(int16_t* samples, size_t capacity) = 0;
  // Stops capturing; a closed microphone may be opened again.
  virtual void close() = 0;

  // The program's microphone, borrowed: it lives as long as the program. Null: none.
  static void setCurrent(TunerMicrophone* microphone);
  static TunerMicrophone* current();
};

// What the page says about its microphone.
enum class TunerHearing { Asking, Listening, Refused, Missing, Lost };

// Listening on the main thread: reads what the microphone captured each frame into the tracker
// (the microphone queues it; nothing of this runs on an audio thread). A microphone that brings
// nothing for a second is lost; it is opened again every two seconds until it comes back. One
// missing at the start is said once and not looked for again until the page opens anew.
class TunerListening {
 public:
  static constexpr double kLostSeconds = 1.0;
  static constexpr double kRetrySeconds = 2.0;

  explicit TunerListening(TunerMicrophone* microphone) : microphone_(microphone) {}
  TunerListening(const TunerListening&) = delete;
  TunerListening& operator=(const TunerListening&) = delete;
  ~TunerListening() { stop(); }

  // Reads what came and hands every reading to `heard` (a TrackedPitch). `now` in seconds.
  template <typename Heard>
  void pump(double now, Heard&& heard) {
    if (!advance(now)) return;
    TrackedPitch reading;
    while (tracker_->next(&reading)) heard(reading);
  }
  void stop();
  TunerHearing hearing() const { return hearing_; }

 private:
  TunerMicrophone* microphone_;  // borrowed, may be null
  TunerHearing hearing_ = TunerHearing::Asking;
  bool open_ = false;
  int rate_ = 0;
  double lastSoundAt_ = 0, lastTryAt_ = -1e9;
  std::unique_ptr<PitchTracker> tracker_;  // made for the rate the microphone opened at
  std::vector<int16_t> captured_;
  std::vector<float> samples_;
  // Opens, reads and pushes; true when the tracker may have readings.
  bool advance(double now);
  void tryOpen(double now);
};
