// A stop with a fade length: the effect keeps playing and fades linearly to silence over that time,
// with no step in the signal; a plain stop or a stop of everything still ends it within 2 ms.
#include <algorithm>
#include <cmath>

#include "AudioTestSupport.h"
#include "engine/testing/SignalSteps.h"

namespace audiotest {
namespace {

using engine::testing::largestStep;

}  // namespace

TEST_F(AudioTest, AFadedStopRingsOutOverItsTimeWithoutAStep) {
  tone("loop.wav", 480.0, 0.5, 0.5);
  const int id = audio().playEffect("loop.wav", true, 1.0f, 0.0f, 1.0f);
  ASSERT_GT(id, 0);
  const Signal before = render(0.2);
  const double level = rms(before.left, kRate / 10, kRate / 5);
  ASSERT_GT(level, 0.1);
  audio().stopEffect(id, 0.3f);
  EXPECT_TRUE(audio().isEffectPlaying(id)) << "still ringing";
  const Signal after = render(0.5);

  // Linear fade: at t seconds after the stop the level is (1 - t / 0.3) of what it was.
  for (double t : {0.05, 0.1, 0.15, 0.2, 0.25}) {
    const size_t centre = static_cast<size_t>(t * kRate);
    const double got = rms(after.left, centre - 240, centre + 240) / level;
    EXPECT_NEAR(got, 1.0 - t / 0.3, 0.02) << t << " s after the stop";
  }
  EXPECT_LT(peak(after.left, static_cast<size_t>(0.301 * kRate), after.left.size()), 1e-7) << "silent after 0.3 s";
  EXPECT_FALSE(audio().isEffectPlaying(id));

  // No step: nowhere across the stop does the signal change faster than the tone itself does.
  std::vector<float> joined = before.left;
  joined.insert(joined.end(), after.left.begin(), after.left.end());
  const double own = largestStep(before.left, kRate / 10, kRate / 5);
  EXPECT_LE(largestStep(joined, before.left.size() - kRate / 10, joined.size()), own * 1.001);
}

TEST_F(AudioTest, StoppingEverythingCutsARingOutShort) {
  tone("loop.wav", 480.0, 0.5, 0.5);
  const int id = audio().playEffect("loop.wav", true, 1.0f, 0.0f, 1.0f);
  render(0.1);
  audio().stopEffect(id, 0.3f);
  render(0.05);
  audio().stopAllEffects();
  const Signal s = render(0.1);
  EXPECT_LT(peak(s.left, 200, s.left.size()), 1e-7) << "the 2 ms stop ramp wins over the slower fade";
  EXPECT_FALSE(audio().isEffectPlaying(id));

  // Unusable fade lengths are the plain short stop.
  for (float fade : {-1.0f, std::nanf("")}) {
    const int other = audio().playEffect("loop.wav", true, 1.0f, 0.0f, 1.0f);
    render(0.05);
    audio().stopEffect(other, fade);
    const Signal cut = render(0.05);
    EXPECT_LT(peak(cut.left, 200, cut.left.size()), 1e-7) << fade;
  }
}

}  // namespace audiotest
