// The pitch of the string heard, from a stream of microphone samples: a reading every hop (10.7 ms),
// a new pluck found by its attack, and the pitch of a ringing string kept in its octave while it
// decays. Plain C++; all memory is taken at construction, none while it runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tuner/PitchDetector.h"

struct TrackedPitch {
  bool heard = false;      // a string is sounding and read
  double hz = 0;           // its fundamental, when heard
  bool attack = false;     // this reading is the first of a new pluck
  double level = 0;        // RMS of the newest 21 ms
  uint64_t endSample = 0;  // the stream's sample count at the end of the analysed stretch
};

class PitchTracker {
 public:
  static constexpr double kLowestHz = 65;     // D2 (73 Hz) 40 cents flat, and then some
  static constexpr double kHighestHz = 1300;  // D6 (1175 Hz) 40 cents sharp, and then some

  explicit PitchTracker(int sampleRate);

  int sampleRate() const { return detector_.sampleRate(); }
  size_t hop() const { return hop_; }

  // Appends `count` samples (full scale 1). More than the buffer holds between two next() calls
  // drops the oldest analyses, never the newest sound.
  void push(const float* samples, size_t count);
  // The next reading, once a hop of new samples has come; false when there is none yet.
  bool next(TrackedPitch* reading);
  // Forgets the sound heard so far (a new listening).
  void reset();

 private:
  PitchDetector detector_;
  size_t hop_;
  std::vector<float> buffer_;  // the newest samples, buffer_[0..fill_)
  size_t fill_ = 0;
  size_t analysedTo_ = 0;  // end of the last analysed stretch in buffer_
  uint64_t streamAt_ = 0;  // samples pushed since the start, at buffer_[fill_]
  double lastLevel_ = 0;
  double lockedHz_ = 0;          // the ringing string's pitch, 0 when none is held
  double ringingHz_ = 0;         // the string held before the last attack, which may still ring
  uint64_t sinceAttack_ = 0;     // samples from the last attack to the analysed end
  uint64_t unheardSamples_ = 0;  // analysed samples since the last reading while locked
  bool attackPending_ = false;   // an attack waits for its first reading
};
