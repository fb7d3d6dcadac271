// The fundamental of a plucked string in a stretch of sound: the period by the cumulative-mean-
// normalised difference (YIN) with a parabolic fit, then the fundamental partial measured by the
// phase it turns between two windows. Plain C++; all memory is taken at construction.
#pragma once

#include <cstddef>
#include <vector>

struct PitchReading {
  bool voiced = false;      // a periodic tone loud enough to read
  double hz = 0;            // the fundamental, when voiced
  double aperiodicity = 1;  // the normalised difference at the chosen period: 0 periodic .. 1 noise
  double level = 0;         // RMS of the analysed stretch (full scale 1)
};

class PitchDetector {
 public:
  // Fundamentals from lowestHz to highestHz at sampleRate.
  PitchDetector(int sampleRate, double lowestHz, double highestHz);

  static constexpr double kSilenceLevel = 0.0015;     // RMS below which nothing is read (-56 dBFS)
  static constexpr double kPeriodicThreshold = 0.2;   // YIN's absolute threshold
  static constexpr double kNoiseAperiodicity = 0.35;  // above it at the best period: no tone

  // Samples analyse() wants: the most recent stretch of sound, oldest first.
  size_t historySize() const { return history_; }
  int sampleRate() const { return rate_; }

  // Reads `samples` (historySize() of them, the newest last). With `expectedHz` > 0 the period is
  // looked for near it and its octaves are not taken (a string already heard keeps its pitch).
  // `ringingHz` > 0: a string plucked before still rings there; its fundamental is taken out.
  // `soundedSamples`: how long the tone has sounded (since its attack); 0 when not known.
  PitchReading analyse(const float* samples, double expectedHz = 0, double ringingHz = 0, size_t soundedSamples = 0);

  // The YIN stage alone: the period in samples (fractional), 0 when none is below the threshold.
  double periodOf(const float* samples, double expectedHz, double* aperiodicity);
  // The fundamental partial near `roughHz`, measured over the newest samples of `samples` (apart
  // from a tone ringing at `ringingHz`, when > 0); roughHz when the windows' turn is out of range.
  // The windows grow with `soundedSamples` up to 0.25 s.
  double refine(const float* samples, double roughHz, double ringingHz = 0, size_t soundedSamples = 0) const;

 private:
  int rate_;
  size_t shortestLag_, longestLag_;
  size_t window_;                  // samples the difference function sums over
  size_t history_;                 // room for the difference function and for the refining windows at the lowest pitch
  std::vector<float> difference_;  // d(tau), tau 0..longestLag_
  std::vector<float> normalised_;  // d'(tau)
};
