// The pitch and loop measurements on signals whose answer is known, so that the sound-bank
// checks built on them can be trusted to a small fraction of a cent.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "LoopAnalysis.h"
#include "PitchAnalysis.h"

using namespace synth;

namespace {
constexpr int kRate = 44100;

// A decaying string-like tone: harmonics 1..8 falling as 1/h, the fundamental `fundamentalLevel`.
std::vector<float> tone(double hz, double seconds, double fundamentalLevel = 1.0) {
  std::vector<float> x((size_t)(seconds * kRate));
  for (size_t n = 0; n < x.size(); ++n) {
    double t = (double)n / kRate, v = 0;
    for (int h = 1; h <= 8 && h * hz < kRate / 2; ++h)
      v += (h == 1 ? fundamentalLevel : 1.0 / h) * std::sin(2 * M_PI * h * hz * t + 0.3 * h);
    x[n] = (float)(0.3 * v * std::exp(-t * 1.2));
  }
  return x;
}
}  // namespace

TEST(PitchAnalysis, MeasuresDetunedTonesToAHundredthOfACent) {
  struct Case {
    double midi, cents, fundamentalLevel;
  };
  const Case cases[] = {
      {38, +3.0, 1.0},  // lowest string
      {62, -2.5, 1.0},
      {86, +0.7, 1.0},   // highest string
      {45, -1.2, 0.15},  // weak fundamental: must not report the octave
  };
  for (const auto& c : cases) {
    double hz = 440.0 * std::pow(2.0, (c.midi - 69) / 12.0 + c.cents / 1200.0);
    PitchResult r = measureFundamental(tone(hz, 3.0, c.fundamentalLevel), kRate);
    ASSERT_TRUE(r.found) << "midi " << c.midi;
    EXPECT_NEAR(centsFromMidi(r.hz, c.midi), c.cents, 0.01) << "midi " << c.midi;
  }
}

TEST(PitchAnalysis, ReportsNothingForSilenceOrTooShortInput) {
  EXPECT_FALSE(measureFundamental(std::vector<float>(kRate * 3, 0.0f), kRate).found);
  EXPECT_FALSE(measureFundamental(tone(220, 0.2), kRate).found);
}

TEST(LoopAnalysis, FlagsAJumpAtTheWrapButNotAContinuousCycle) {
  // 100 whole cycles of 441 Hz wrap perfectly; cutting 37 samples off the end leaves a jump.
  std::vector<float> cycle(kRate);
  for (int n = 0; n < kRate; ++n) cycle[n] = (float)(0.5 * std::sin(2 * M_PI * 441.0 * n / kRate));
  LoopMetrics good = measureLoop(cycle, kRate);
  EXPECT_LE(good.wrapStep, good.stepP999 * 1.001);  // the wrap is one ordinary step
  EXPECT_LT(good.wrapCurvature, 0.5 * good.curvatureP999);
  EXPECT_NEAR(good.startDb, good.endDb, 0.01);

  std::vector<float> cut(cycle.begin(), cycle.end() - 37);
  LoopMetrics bad = measureLoop(cut, kRate);
  EXPECT_GT(bad.wrapStep, bad.stepP999);
}
