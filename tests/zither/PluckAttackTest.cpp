// Every pluck and harmonic as the instrument plays it, rendered by the offline back end: the attack
// is heard in the first millisecond (no silent lead-in), and the start makes no step.
#include <vector>

#include "PitchTrack.h"
#include "ZitherFixture.h"
#include "engine/testing/AttackTime.h"
#include "engine/testing/SignalSteps.h"
#include "zither/ZitherTuning.h"

namespace {

constexpr int kRate = 48000;

// The pluck rendered from the moment it was asked for, summed to mono.
std::vector<float> renderPluck(engine::AudioEngine* audio) {
  std::vector<float> stereo(2 * static_cast<size_t>(kRate) * 3 / 10);  // 0.3 s: past every pluck's peak
  audio->renderOffline(stereo.data(), kRate * 3 / 10);
  return monoOf(stereo);
}

void expectAttackAtTheStart(const std::vector<float>& x, const std::string& what) {
  EXPECT_EQ(engine::testing::attackFrame(x, kRate), 0) << what << ": the first ms is not within 20 dB of the peak";
  EXPECT_LE(std::fabs(x[0]), engine::testing::largestStep(x, 1, kRate / 100)) << what << ": a step at the start";
}

}  // namespace

TEST_F(ZitherTest, EveryPluckAndHarmonicSoundsItsAttackInTheFirstMillisecond) {
  if (!resourceExists(harmonicFileName(0, 0))) GTEST_SKIP() << "samples not generated";
  for (int string = 0; string < 21; ++string) {
    for (bool pressed : {false, true}) {
      audio()->useOfflineBackend(kRate);
      zither->xianBoard().setPressed(string, pressed, zither->xian(string).anyinPitch);
      zither->startXianActionWithIndex(string);
      expectAttackAtTheStart(renderPluck(audio()),
                             "string " + std::to_string(string) + (pressed ? " pressed" : " open"));
      zither->xianBoard().setPressed(string, false, zither->xian(string).anyinPitch);
    }
    for (int timbre : {0, 1}) {
      audio()->useOfflineBackend(kRate);
      ASSERT_NE(audio()->playEffect(harmonicFileName(timbre, string), false, 1.0f, 0.0f, 0.5f), 0);
      expectAttackAtTheStart(renderPluck(audio()), harmonicFileName(timbre, string));
    }
  }
  audio()->useNullBackend();
}
