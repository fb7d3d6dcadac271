// Plucks rendered by the offline audio back end sound the note their scale label names, measured
// on the signal, for the keys whose strings sit below, on and above their samples.
#include <algorithm>
#include <vector>

#include "TestNotes.h"
#include "ZitherFixture.h"

namespace {

// Fundamental of a mono signal by the cumulative-mean-normalised difference (YIN), with parabolic
// refinement of the chosen lag. 0 when no period is found.
double fundamentalHz(const std::vector<float>& x, int rate, double minHz, double maxHz) {
  const int maxLag = static_cast<int>(rate / minHz) + 2;
  const int minLag = std::max(2, static_cast<int>(rate / maxHz));
  const int window = static_cast<int>(x.size()) - maxLag - 1;
  if (window < 1024) return 0;
  std::vector<double> d(maxLag + 1, 0.0), cmnd(maxLag + 1, 1.0);
  for (int lag = 1; lag <= maxLag; ++lag) {
    double sum = 0;
    for (int j = 0; j < window; ++j) {
      const double diff = x[j] - x[j + lag];
      sum += diff * diff;
    }
    d[lag] = sum;
  }
  double running = 0;
  for (int lag = 1; lag <= maxLag; ++lag) {
    running += d[lag];
    cmnd[lag] = running > 0 ? d[lag] * lag / running : 1.0;
  }
  int best = -1;
  for (int lag = minLag; lag < maxLag; ++lag) {
    if (cmnd[lag] < 0.15) {
      while (lag + 1 < maxLag && cmnd[lag + 1] < cmnd[lag]) ++lag;
      best = lag;
      break;
    }
  }
  if (best < 0) return 0;
  const double a = cmnd[best - 1], b = cmnd[best], c = cmnd[best + 1];
  const double denominator = a - 2 * b + c;
  const double shift = denominator != 0 ? 0.5 * (a - c) / denominator : 0;
  return rate / (best + shift);
}

}  // namespace

TEST_F(ZitherTest, RenderedPlucksSoundTheirLabelledNotes) {
  if (!resourceExists("zheng_forte_1_1.mp3")) GTEST_SKIP() << "samples not generated";
  struct Case { int key, string; bool pressed; };
  const Case cases[] = {
      {6, 0, false}, {6, 0, true}, {7, 3, false}, {7, 5, true}, {1, 4, true}, {5, 12, true}, {2, 20, false},
  };
  constexpr int kRate = 48000;
  for (const Case& c : cases) {
    audio()->useOfflineBackend(kRate);
    biandiao = c.key;
    zither->yinjieWithSound();
    zither->changeSoundXishu();
    zither->xianPressed[c.string] = c.pressed;
    zither->startXianActionWithIndex(c.string);

    std::vector<float> stereo(static_cast<size_t>(kRate) * 2 * 3 / 4);  // 0.75 s
    audio()->renderOffline(stereo.data(), kRate * 3 / 4);
    std::vector<float> mono;
    for (size_t f = kRate / 5; f < stereo.size() / 2; ++f) mono.push_back(stereo[2 * f] + stereo[2 * f + 1]);
    const double hz = fundamentalHz(mono, kRate, 55, 1500);
    const int expected = labelMidi(c.key, zither->yinjieArray[c.string + (c.pressed ? 21 : 0)]);
    ASSERT_GT(hz, 0) << "key " << c.key << " string " << c.string;
    EXPECT_NEAR(midiOfHz(hz), expected, 0.15) << "key " << c.key << " string " << c.string
                                               << (c.pressed ? " pressed" : " open") << ": " << hz << " Hz";
    zither->xianPressed[c.string] = false;
  }
  audio()->useNullBackend();
}
