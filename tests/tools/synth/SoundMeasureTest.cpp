// The sample measurements on signals whose answers are known: decay lines and their residuals, the
// stretch of the partials, the pick, and the timing and likeness of tremolo strokes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Dsp.h"
#include "PluckAnalysis.h"
#include "TremoloAnalysis.h"

using namespace synth;

namespace {
constexpr int kRate = 44100;

// A stiff string's partials: f_n = n f0 sqrt(1 + B n^2), levels 1/n, the fundamental decaying in `t60`
// (s) and the others in t60 / sqrt(n); `beat` adds a second fundamental `beatHz` away at that level.
std::vector<float> stiffTone(double f0, double b, double t60, double seconds, double beatLevel = 0, double beatHz = 0) {
  std::vector<float> x((size_t)(seconds * kRate));
  for (size_t i = 0; i < x.size(); ++i) {
    double t = (double)i / kRate, v = 0;
    for (int n = 1; n <= 24 && n * f0 < 8000; ++n) {
      double hz = n * f0 * std::sqrt(1 + b * n * n);
      double decay = 6.907755 / (t60 / std::sqrt((double)n));
      v += std::exp(-decay * t) / n * std::sin(2 * kPi * hz * t + 0.7 * n);
    }
    v += beatLevel * std::exp(-6.907755 / t60 * t) * std::sin(2 * kPi * (f0 + beatHz) * t);
    x[i] = (float)(0.2 * v);
  }
  return x;
}
}  // namespace

TEST(PluckAnalysis, FitsTheStretchAndTheDecayOfAKnownString) {
  struct Case {
    double f0, b, t60;
  };
  const Case cases[] = {{73.42, 1e-5, 5.0}, {293.7, 3e-5, 4.0}, {1174.7, 1e-4, 3.0}};
  for (const auto& c : cases) {
    PluckMetrics m = measurePluck(stiffTone(c.f0, c.b, c.t60, 4.0), kRate);
    ASSERT_TRUE(m.found) << c.f0;
    EXPECT_NEAR(m.inharmonicity, c.b, 0.1 * c.b) << c.f0;
    EXPECT_NEAR(m.t60Fundamental, c.t60, 0.05 * c.t60) << c.f0;
    EXPECT_NEAR(m.t60Third, c.t60 / std::sqrt(3.0), 0.05 * c.t60) << c.f0;
    EXPECT_LT(m.fitResidualDb, 0.05) << c.f0 << ": a pure exponential fits a straight line";
  }
}

TEST(PluckAnalysis, ABeatingFundamentalLeavesAResidualAPureDecayDoesNot) {
  // A second component 0.4 Hz away at a third of the level: the beating of two polarisations.
  PluckMetrics pure = measurePluck(stiffTone(220.0, 0.0, 4.0, 4.0), kRate);
  PluckMetrics beating = measurePluck(stiffTone(220.0, 0.0, 4.0, 4.0, 0.33, 0.4), kRate);
  ASSERT_TRUE(pure.found && beating.found);
  EXPECT_LT(pure.fitResidualDb, 0.05);
  EXPECT_GT(beating.fitResidualDb, 1.0);
}

TEST(PluckAnalysis, ThePickIsTheBurstAbove5kHzAgainstTheAttack) {
  // A dull tone (nothing above 5 kHz) with and without a 3 ms noise burst 20 dB under its peak.
  const size_t n = 2 * kRate;
  std::vector<float> tone(n), picked(n);
  Noise noise(7);
  for (size_t i = 0; i < n; ++i) {
    double t = (double)i / kRate;
    tone[i] = (float)(0.5 * std::exp(-t) * std::sin(2 * kPi * 220 * t));
    double burst = i < (size_t)(0.003 * kRate) ? 0.05 * noise.next() * std::sqrt(3.0) : 0.0;
    picked[i] = tone[i] + (float)burst;
  }
  PluckMetrics dull = measurePluck(tone, kRate), nail = measurePluck(picked, kRate);
  EXPECT_LT(dull.pickDb, -40);
  // White noise keeps about half its power above 5 kHz: 3 dB under its -17 dB against the attack's RMS.
  EXPECT_NEAR(nail.pickDb, -20, 3);
  EXPECT_GT(nail.pickBurstDb, 40);
}

namespace {
// Strokes of a ringing 330 Hz string, each opened by a 2 ms click, at the given onsets and levels; `vary`
// changes each stroke's timbre (its third harmonic) from one stroke to the next.
std::vector<float> strokes(const std::vector<size_t>& onsets, const std::vector<double>& levels, bool vary) {
  std::vector<float> x(onsets.back() + kRate / 10, 0.0f);
  Noise noise(11);
  for (size_t k = 0; k < onsets.size(); ++k) {
    size_t end = k + 1 < onsets.size() ? onsets[k + 1] : x.size();
    double third = vary ? 0.3 + 0.3 * noise.next() : 0.3;
    Noise click(100);  // the same click every stroke
    for (size_t i = onsets[k]; i < end; ++i) {
      double t = (double)(i - onsets[k]) / kRate;
      double v = std::sin(2 * kPi * 330 * t) + third * std::sin(2 * kPi * 990 * t);
      if (t < 0.002) v += 2.0 * click.next();
      x[i] = (float)(0.2 * levels[k] * std::exp(-8 * t) * v);
    }
  }
  return x;
}
}  // namespace

TEST(TremoloAnalysis, FindsEvenCopiedStrokesAndJitteredVaryingOnes) {
  const size_t interval = kRate / 14;
  std::vector<size_t> even, jittered;
  std::vector<double> flat, varied;
  Noise hand(3);
  size_t at = 1000;
  for (int k = 0; k < 28; ++k) {
    even.push_back(1000 + k * interval);
    jittered.push_back(at);
    at += (size_t)(interval * (1.0 + 0.04 * hand.next() * std::sqrt(3.0)));  // sd 4 %
    flat.push_back(1.0);
    varied.push_back(std::pow(10.0, hand.next() * std::sqrt(3.0) / 20.0));  // sd 1 dB
  }
  TremoloMetrics copies = measureTremolo(strokes(even, flat, false), kRate);
  ASSERT_EQ(copies.onsets.size(), even.size());
  EXPECT_NEAR(copies.strokesPerSecond, 14.0, 0.1);
  EXPECT_LT(copies.jitterPercent, 0.5);
  EXPECT_LT(copies.levelSpreadDb, 0.1);
  EXPECT_GT(copies.correlationMean, 0.99);

  TremoloMetrics living = measureTremolo(strokes(jittered, varied, true), kRate);
  ASSERT_EQ(living.onsets.size(), jittered.size());
  for (size_t k = 0; k < jittered.size(); ++k)
    EXPECT_NEAR((double)living.onsets[k], (double)jittered[k], 0.001 * kRate) << "stroke " << k;
  EXPECT_NEAR(living.jitterPercent, 4.0, 1.5);
  EXPECT_NEAR(living.levelSpreadDb, 1.0, 0.4);
  EXPECT_LT(living.correlationMean, 0.98);
}
