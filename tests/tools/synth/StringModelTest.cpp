// The string model on its own: each polarisation's loop stays tuned to the sample with the board's drains,
// the stiffness allpasses and the glide; the stiffness gives the B it was designed for; a fresh pluck
// starts sharp and settles; a touch damps the ringing without a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Body.h"
#include "PitchAnalysis.h"
#include "PluckAnalysis.h"
#include "PluckedString.h"
#include "StringLoop.h"

using namespace synth;

namespace {
LoopDesign design(double hz, double b, double third) { return {hz, 4.0, 4.0 * third, b, modeDrains(hz, b, 20), 4.0}; }
}  // namespace

TEST(StringLoop, StaysTunedWithDrainsStiffnessAndAfterAGlide) {
  for (double hz : {73.416, 293.66, 1174.66}) {
    StringLoop loop(design(hz, 1e-5 * hz / 73.416, 0.7));
    EXPECT_NEAR(loop.loopDelayAtFundamental(), kSampleRate / hz, 1e-6) << hz;
    loop.setGlide(4.0);
    double sharp = loop.loopDelayAtFundamental();
    EXPECT_NEAR(1200 * std::log2(kSampleRate / hz / sharp), 4.0, 0.3) << hz;
    loop.setGlide(0.0);
    EXPECT_NEAR(loop.loopDelayAtFundamental(), kSampleRate / hz, 1e-6) << hz;
  }
}

TEST(StringLoop, StiffnessGivesTheDesignedInharmonicity) {
  for (double hz : {73.416, 293.66}) {
    const double b = hz < 100 ? 1e-5 : 3e-5;
    LoopDesign d{hz, 5.0, 4.5, b, {}, 0.0};
    StringLoop loop(d);
    std::vector<float> x(4 * 44100);
    for (size_t i = 0; i < x.size(); ++i) x[i] = (float)(0.2 * loop.step(i < 10 ? 1.0 : i < 20 ? -1.0 : 0.0));
    PluckMetrics m = measurePluck(x, 44100);
    ASSERT_TRUE(m.found);
    EXPECT_NEAR(m.inharmonicity, b, 0.25 * b) << hz;
    EXPECT_NEAR(m.t60Fundamental, 5.0, 0.25) << hz;
  }
}

TEST(PluckedString, StartsSharpSettlesAndDampsWithoutAClick) {
  const double hz = 293.66;
  PluckedString s(forteTimbre(), hz, 1);
  std::vector<float> x(2 * 44100);
  s.pluck(1.0);
  for (auto& v : x) v = (float)(0.2 * s.next());
  // Just after the attack a few cents sharp; from 0.25 s within half a cent of the note.
  PitchResult early = measureFundamental(x, 44100, 0.005, 0.05, 250, 340);
  PitchResult late = measureFundamental(x, 44100, 0.25, 1.5, 250, 340);
  ASSERT_TRUE(early.found && late.found);
  EXPECT_GT(1200 * std::log2(early.hz / hz), 1.0);
  EXPECT_LT(1200 * std::log2(early.hz / hz), 6.0);
  EXPECT_NEAR(1200 * std::log2(late.hz / hz), 0.0, 0.5);

  // A firm touch over two periods: the ringing falls to a fifth or less, no step larger than the ringing's own.
  std::vector<float> y(8000);
  double before = 0, after = 0, steady = 0, step = 0;
  for (size_t i = 0; i < y.size(); ++i) {
    if (i == 2000) s.damp(0.1, 220);
    y[i] = (float)s.next();
    if (i > 0 && i < 2000) steady = std::max(steady, (double)std::fabs(y[i] - y[i - 1]));
    if (i > 2000 && i < 2300) step = std::max(step, (double)std::fabs(y[i] - y[i - 1]));
    if (i >= 1000 && i < 2000) before += y[i] * y[i];
    if (i >= 3000 && i < 4000) after += y[i] * y[i];
  }
  EXPECT_LT(std::sqrt(after / before), 0.2);
  EXPECT_GT(std::sqrt(after / before), 0.03);
  EXPECT_LE(step, steady);
}
