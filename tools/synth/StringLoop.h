// One polarisation of a string as a tuned delay loop: loss filter, soundboard drains, stiffness allpasses
// and a tuning allpass that can shorten the loop for the pitch glide after a pluck.
#pragma once
#include <vector>

#include "Body.h"
#include "Dsp.h"

namespace synth {

struct LoopDesign {
  double hz;                      // fundamental
  double t60, t60Third;           // decay (s) of the fundamental and of the third partial
  double inharmonicity;           // B of the partials
  std::vector<ModeDrain> drains;  // soundboard losses inside the loop
  double maxGlideCents;           // the largest sharpening setGlide will be asked for
};

class StringLoop {
 public:
  explicit StringLoop(const LoopDesign& design);

  // Advances one sample with `input` added at the bridge; returns the new bridge sample.
  double step(double input);
  // Tunes the loop `cents` sharp (0 .. maxGlideCents).
  void setGlide(double cents);
  // Scales the loop gain per trip (1: free; below 1 while a finger touches).
  void setTouch(double gainPerTrip) { touch_ = gainPerTrip; }

  double periodSamples() const { return period_; }
  // Loop delay at the fundamental (samples): equals periodSamples() when the tuning is exact.
  double loopDelayAtFundamental() const;

 private:
  double fixedDelayAt(double omega) const;  // all but the tuning allpass

  double period_, omega0_;
  std::vector<double> delay_;
  size_t pos_ = 0;
  OnePole loss_;
  double loopGain_ = 0.99;
  struct Drain {
    Biquad band;
    double depth;
  };
  std::vector<Drain> drains_;
  std::vector<Allpass1> stiffness_;
  Allpass1 tuning_;
  double tuningDelay_ = 1, tuningCoefficient_ = 0;  // at rest
  double touch_ = 1.0;
};

// Number and coefficient of first-order allpasses that, with the loss filter `loss`, give a loop of
// `periodSamples` at `omega0` partials stretched by `inharmonicity` (fitted as the measurement fits B);
// none when the loss filter alone stretches them that much.
struct StiffnessDesign {
  int stages = 0;
  double coefficient = 0;
};
StiffnessDesign stiffnessFor(double periodSamples, double omega0, double inharmonicity, const OnePole& loss);

}  // namespace synth
