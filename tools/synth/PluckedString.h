// One string of the instrument: two polarisations (vertical, strongly coupled to the board, and horizontal,
// slower and a little flat, fed from the vertical at the bridge), excited by a pluck at the player's point,
// the nail or flesh transient and the pitch glide of a fresh pluck.
#pragma once
#include <cstdint>
#include <vector>

#include "Dsp.h"
#include "StringLoop.h"
#include "Strings.h"
#include "Timbre.h"

namespace synth {

class PluckedString {
 public:
  // A string sounding `hz` in `timbre`; `seed` fixes the noise of its plucks.
  PluckedString(const Timbre& timbre, double hz, uint64_t seed);

  // Releases the string at the next sample; a negative `amplitude` releases it on the other side of its
  // rest position. `direction` +1 or -1 is the stroke's direction along the board: the sign of the
  // horizontal motion. `transient` adds the nail or flesh noise of the release.
  void pluck(double amplitude, double direction = 1.0, bool transient = true);
  // The nail's noise alone, `lengthScale` times as long as the release transient (a nail dragged along the
  // string before it lets go).
  void scrape(double amplitude, double lengthScale);
  // Moves the point where the next plucks take the string (metres from the bridge; kPluckDistance at rest).
  void setPluckPoint(double metersFromBridge);
  // A finger touching the string: over `samples` samples (at least two periods) the ringing falls by
  // roughly `factor` (0..1; a firm touch leaves up to twice that); it comes and goes smoothly, no click.
  void damp(double factor, int samples);
  // Samples a touch lasts at the least: two periods.
  int shortestTouch() const;
  // Next force on the bridge (before the body).
  double next();

  double periodSamples() const { return vertical_.periodSamples(); }

 private:
  void buildExcitation();

  Timbre timbre_;
  StringSpec spec_;
  StringLoop vertical_, horizontal_;
  double hShare_, hOut_;  // the horizontal's part of the pluck and of the bridge force
  double glideMax_;       // cents at full amplitude
  double glide_ = 0;      // current sharpening (cents)
  double glideDecay_;     // per sample
  int glideCounter_ = 0;

  std::vector<double> excitation_;  // pluck input, fed sample by sample
  size_t excPos_;
  double excAmp_ = 0, excDirection_ = 1;

  Noise noise_;
  Biquad noiseHigh_, noiseLow_;
  double noiseLevel_;
  double noiseEnv_ = 0, noiseDecay_, noiseDecayBase_;
  int noiseAttack_ = 0, noiseAttackLen_;

  int dampLength_ = 0, dampPos_ = 0;
  double dampDepth_ = 0;  // deepest loss per trip at the middle of the touch
};

}  // namespace synth
