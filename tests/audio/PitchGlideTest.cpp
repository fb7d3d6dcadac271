// Pitch glides of a playing effect on the rendered signal: the pitch reaches its target after the
// ramp, the waveform never jumps, a new glide starts from the pitch heard, unknown ids are ignored.
#include "AudioTestSupport.h"
#include "engine/testing/SignalSteps.h"

namespace audiotest {
namespace {

using engine::testing::largestStep;

// The steepest step a sine of amplitude a at f Hz can take between two samples.
double sineStep(double a, double hz) { return a * 2 * kPi * hz / kRate; }

TEST_F(AudioTest, GlideReachesItsPitchAfterTheRampWithoutAJump) {
  tone("t.wav", 500, 2.0, 0.5);
  const int id = audio().playEffect("t.wav", false, 1.0f, -1.0f, 1.0f);
  ASSERT_GT(id, 0);
  Signal s = render(0.2);
  audio().setEffectPitch(id, 1.5f, 0.1f);
  const Signal after = render(0.5);
  s.left.insert(s.left.end(), after.left.begin(), after.left.end());

  EXPECT_NEAR(cents(estimateFrequency(s.left, kRate, kRate / 50, kRate / 5), 500), 0, 0.5);
  EXPECT_NEAR(cents(estimateFrequency(s.left, kRate, kRate * 31 / 100, kRate * 68 / 100), 750), 0, 0.5);
  // Over the glide the waveform stays a sine between 500 and 750 Hz: no step beyond the faster one's.
  EXPECT_LE(largestStep(s.left, kRate / 10, kRate * 4 / 10), sineStep(0.5, 750) * 1.01);
  // Halfway through in time, halfway in cents (straight in cents): 500 * 1.5^0.5.
  EXPECT_NEAR(cents(estimateFrequency(s.left, kRate, kRate / 4 - 480, kRate / 4 + 480), 500 * std::sqrt(1.5)), 0, 8);
}

TEST_F(AudioTest, GlideInterruptedStartsFromThePitchHeardAndUnknownIdsAreIgnored) {
  tone("t.wav", 500, 2.0, 0.5);
  const int id = audio().playEffect("t.wav", false, 1.0f, -1.0f, 1.0f);
  Signal s = render(0.1);
  audio().setEffectPitch(id, 2.0f, 0.2f);
  Signal part = render(0.1);  // halfway: about 707 Hz
  s.left.insert(s.left.end(), part.left.begin(), part.left.end());
  audio().setEffectPitch(id, 1.0f, 0.05f);  // back down, from where it is
  audio().setEffectPitch(id + 100, 3.0f, 0.0f);
  part = render(0.3);
  s.left.insert(s.left.end(), part.left.begin(), part.left.end());

  EXPECT_LE(largestStep(s.left, 1, s.left.size()), sineStep(0.5, 1000) * 1.01) << "no jump at either change";
  // Over its first 6 ms the second glide (600 cents in 50 ms) falls 36 cents from about 707 Hz on average.
  EXPECT_NEAR(cents(estimateFrequency(s.left, kRate, kRate / 5, kRate / 5 + 288), 500 * std::sqrt(2.0)), -36, 12)
      << "the second glide sets out from the pitch the first had reached";
  EXPECT_NEAR(cents(estimateFrequency(s.left, kRate, kRate * 26 / 100, kRate * 49 / 100), 500), 0, 0.5);
  const auto& record = audio().getCallRecord();
  ASSERT_GE(record.size(), 2u);
  EXPECT_EQ(record.back().kind, engine::AudioCall::Kind::SetEffectPitch);
  EXPECT_EQ(record.back().id, id + 100);
  EXPECT_EQ(audio().getPlayingEffectCount(), 1);
}

}  // namespace
}  // namespace audiotest
