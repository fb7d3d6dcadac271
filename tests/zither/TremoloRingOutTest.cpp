// The end of a tremolo rings out: the string's loop, rendered by the offline back end, fades over
// about 0.3 s after the tremolo stops, with no step in the signal, and is silent after it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "ZitherFixture.h"
#include "engine/testing/SignalSteps.h"

namespace {

constexpr int kRate = 48000;

std::vector<float> renderMono(engine::AudioEngine* audio, double seconds) {
  const int frames = static_cast<int>(seconds * kRate);
  std::vector<float> stereo(static_cast<size_t>(frames) * 2);
  audio->renderOffline(stereo.data(), frames);
  std::vector<float> mono(static_cast<size_t>(frames));
  for (int f = 0; f < frames; ++f) mono[f] = stereo[2 * f] + stereo[2 * f + 1];
  return mono;
}

double rmsOf(const std::vector<float>& x, size_t begin, size_t end) {
  double sum = 0;
  for (size_t n = begin; n < end; ++n) sum += static_cast<double>(x[n]) * x[n];
  return std::sqrt(sum / static_cast<double>(end - begin));
}

using engine::testing::largestStep;

}  // namespace

TEST_F(ZitherTest, AStoppedTremoloRingsOutWithoutAClick) {
  if (!resourceExists(soundFiles[kXianCount + 10])) GTEST_SKIP() << "tremolo loops not generated";
  audio()->useOfflineBackend(kRate);
  zither->lunzhiWithIndex(10);
  ASSERT_TRUE(zither->xian(10).lunzhiOn);
  const std::vector<float> rolling = renderMono(audio(), 0.6);
  zither->stopLunZhiWithIndex(10);
  const std::vector<float> ending = renderMono(audio(), 0.6);
  audio()->useNullBackend();

  const double level = rmsOf(rolling, kRate / 5, rolling.size());
  ASSERT_GT(level, 0.01);
  const auto at = [&](double t) { return rmsOf(ending, size_t(t * kRate) - 1200, size_t(t * kRate) + 1200) / level; };
  EXPECT_GT(at(0.05), 0.6) << "the string still sounds just after the last stroke";
  EXPECT_LT(at(0.15), at(0.05));
  EXPECT_LT(at(0.25), at(0.15));
  EXPECT_LT(at(0.25), 0.35);
  EXPECT_LT(rmsOf(ending, size_t(0.31 * kRate), ending.size()), 1e-6) << "silent once the ring-out is over";

  // No step across the stop larger than the loop's own sample-to-sample changes.
  std::vector<float> joined = rolling;
  joined.insert(joined.end(), ending.begin(), ending.end());
  EXPECT_LE(largestStep(joined, rolling.size() - 4800, joined.size()), largestStep(rolling, kRate / 5, rolling.size()));
}
