// The generated sound bank measured as a listener would judge it: plucks that decay in two stages with the
// body's imprint, stiff bright treble, an audible nail, and tremolo strokes that live but keep time.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AudioFile.h"
#include "BankFiles.h"
#include "PluckAnalysis.h"
#include "Timbre.h"
#include "TremoloAnalysis.h"

using namespace synth;

namespace {
std::vector<float> decoded(const std::string& path) {
  const Audio a = loadBankFile(path);
  EXPECT_EQ(a.sampleRate, 44100) << path;
  return a.samples;
}
}  // namespace

TEST(InstrumentSound, PlucksDecayInTwoStagesAndCarryTheBody) {
  std::vector<PluckMetrics> forte, soft;
  for (const char* prefix : {"zheng_forte", "zitherA"}) {
    std::vector<PartialLevel> pooled;
    for (int i = 0; i < kStringCount; ++i) {
      const std::string name = pluckFileName(prefix, i);
      std::vector<float> x = decoded(kAudio + "/Sound/" + name);
      ASSERT_GT(x.size(), 44100u * 3) << name;
      for (int k = 0; k < 16; ++k) ASSERT_LT(std::fabs(x[k]), 1.5e-5) << name << " does not start at 0";
      PluckMetrics m = measurePluck(x, 44100);
      ASSERT_TRUE(m.found) << name;
      // A pure exponential leaves 0.03 dB; the sampled koto 0.3 to 1.3 dB.
      EXPECT_GE(m.fitResidualDb, 0.3) << name;
      EXPECT_LE(m.fitResidualDb, 2.5) << name;
      std::vector<PartialLevel> levels = partialLevels(x, 44100, m.f0, m.inharmonicity);
      pooled.insert(pooled.end(), levels.begin(), levels.end());
      (prefix[1] == 'h' ? forte : soft).push_back(m);
    }
    EXPECT_GE(pooledPeaks(pooled).hz.size(), 3u) << prefix << ": the board's modes should show";
  }
  for (int i = 0; i < kStringCount; ++i) {
    const std::string name = pluckFileName("zheng_forte", i);
    // A steel core's stiffness (the forte's partials are strong enough to fit B on every string).
    EXPECT_GE(forte[i].inharmonicity, 5e-6) << name;
    EXPECT_LE(forte[i].inharmonicity, 3e-4) << name;
    // Nail against flesh: brighter, and a pick a listener hears (about 20 dB under the attack).
    EXPECT_GT(forte[i].centroidAttack, soft[i].centroidAttack) << name;
    EXPECT_GE(forte[i].pickDb, -25) << name;
    EXPECT_LE(forte[i].pickDb, -8) << name;
    EXPECT_LT(soft[i].pickDb, forte[i].pickDb - 6) << name;
  }
  // The treble keeps its upper partials for more than a second.
  EXPECT_GT(forte.back().t60Third, 1.0);
  EXPECT_GT(soft.back().t60Third, 1.0);
}

TEST(InstrumentSound, TremoloStrokesLiveButKeepTime) {
  for (int i = 0; i < kStringCount; ++i) {
    const std::string name = tremoloFileName(i);
    TremoloMetrics m = measureTremolo(decoded(kAudio + "/Yaozhi/" + name), 44100);
    EXPECT_GE(m.onsets.size(), 26u) << name;
    EXPECT_GE(m.strokesPerSecond, 12.0) << name;
    EXPECT_LE(m.strokesPerSecond, 16.0) << name;
    EXPECT_GE(m.jitterPercent, 2.0) << name << ": strokes evenly spaced like a machine";
    EXPECT_LE(m.jitterPercent, 10.0) << name;
    EXPECT_GE(m.levelSpreadDb, 0.3) << name;
    EXPECT_LE(m.levelSpreadDb, 2.0) << name;
    EXPECT_LT(m.correlationMean, 0.98) << name << ": strokes are copies";
  }
}

TEST(InstrumentSound, TheOneShotPhraseStartsAtZero) {
  std::vector<float> x = decoded(kAudio + "/loading.mp3");
  ASSERT_GT(x.size(), 16u);
  for (int k = 0; k < 16; ++k) EXPECT_LT(std::fabs(x[k]), 1.5e-5) << k;
}
