// The generated sound bank as the app will decode it (libsndfile reading the MP3s in Resources):
// plucks start and end quietly and decay over seconds; tremolo and music loops wrap seamlessly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AudioFile.h"
#include "BankFiles.h"
#include "LoopAnalysis.h"
#include "PitchAnalysis.h"
#include "Render.h"
#include "Timbre.h"

using namespace synth;

namespace {

double rmsDb(const std::vector<float>& x, double fromSeconds, double seconds, int rate) {
  size_t a = (size_t)(fromSeconds * rate), n = (size_t)(seconds * rate);
  double s = 0;
  for (size_t i = a; i < a + n && i < x.size(); ++i) s += (double)x[i] * x[i];
  return 10 * std::log10(std::max(s / n, 1e-20));
}

// Re-plucks per second: the strongest periodicity, between 10 and 20 a second, of the envelope of
// the first difference (which the bright attack of each stroke dominates); 5 ms frames, 1 ms hop.
double strokeRate(const std::vector<float>& x, int rate) {
  const size_t hop = rate / 1000, frame = rate / 200;
  std::vector<double> env;
  for (size_t i = 1; i + frame <= x.size(); i += hop) {
    double s = 0;
    for (size_t k = i; k < i + frame; ++k) s += std::fabs((double)x[k] - x[k - 1]);
    env.push_back(s);
  }
  double mean = 0;
  for (double v : env) mean += v / env.size();
  for (double& v : env) v -= mean;
  size_t best = 0;
  double bestCorr = -1e300;
  for (size_t lag = 1000 / 20; lag <= 1000 / 10; ++lag) {
    double c = 0;
    for (size_t i = 0; i + lag < env.size(); ++i) c += env[i] * env[i + lag];
    c /= (double)(env.size() - lag);
    if (c > bestCorr) {
      bestCorr = c;
      best = lag;
    }
  }
  return 1000.0 / best;
}
}  // namespace

TEST(SoundBank, PlucksStartWithoutClickDecayOverSecondsAndEndInSilence) {
  for (const char* prefix : {"zheng_forte", "zitherA"}) {
    for (int i = 0; i < kStringCount; ++i) {
      const std::string name = pluckFileName(prefix, i);
      Audio a = loadBankFile(kAudio + "/Sound/" + name);
      ASSERT_EQ(a.sampleRate, 44100) << name;
      const auto& x = a.samples;
      double seconds = (double)x.size() / a.sampleRate;
      EXPECT_GE(seconds, 3.0) << name;
      EXPECT_LE(seconds, 6.0) << name;
      EXPECT_LT(std::fabs(x[0]), 0.02) << name << " starts with a step";
      for (size_t k = x.size() - 200; k < x.size(); ++k)
        ASSERT_LT(std::fabs(x[k]), 2e-3) << name << " does not end in silence";
      double head = rmsDb(x, 0.0, 0.3, a.sampleRate);
      EXPECT_GT(head, -30) << name;
      // Still clearly sounding after two seconds, but well down from the attack: a natural decay.
      double later = rmsDb(x, 2.0, 0.3, a.sampleRate);
      EXPECT_GT(later, head - 45) << name;
      EXPECT_LT(later, head - 8) << name;
    }
  }
}

TEST(SoundBank, TremoloLoopsWrapSeamlesslyAtASteadyLevel) {
  for (int i = 0; i < kStringCount; ++i) {
    const std::string name = tremoloFileName(i);
    Audio a = loadBankFile(kAudio + "/Yaozhi/" + name);
    ASSERT_FALSE(a.samples.empty()) << name;
    LoopMetrics m = measureLoop(a.samples, a.sampleRate);
    EXPECT_LE(m.wrapStep, m.stepP999) << name;
    EXPECT_LE(m.wrapCurvature, m.curvatureP999) << name;
    EXPECT_NEAR(m.startDb, m.endDb, 1.0) << name;
    // Steady: every quarter second holds the same level within 1.5 dB.
    double lo = 1e9, hi = -1e9;
    double seconds = (double)a.samples.size() / a.sampleRate;
    for (double t = 0; t + 0.25 <= seconds; t += 0.25) {
      double db = rmsDb(a.samples, t, 0.25, a.sampleRate);
      lo = std::min(lo, db);
      hi = std::max(hi, db);
    }
    EXPECT_LT(hi - lo, 1.5) << name;
    double rate = strokeRate(a.samples, a.sampleRate);
    EXPECT_GE(rate, 12.0) << name;
    EXPECT_LE(rate, 16.0) << name;
    // The tremolo sounds its string's note (retuned by well under a cent to lock the strokes).
    PitchResult p = measureFundamental(a.samples, a.sampleRate, 0.0, 1.5);
    ASSERT_TRUE(p.found) << name;
    EXPECT_NEAR(centsFromMidi(p.hz, stringMidi(i)), 0.0, 1.0) << name;
  }
}

TEST(SoundBank, MusicLoopsLastHalfAMinuteAndWrapWithoutAJump) {
  std::vector<std::string> files = {kAudio + "/canghai.mp3"};
  for (int k = 1; k <= 10; ++k) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "/Top10/zither%02d.mp3", k);
    files.push_back(kAudio + buf);
  }
  for (const auto& f : files) {
    Audio a = loadBankFile(f);
    ASSERT_FALSE(a.samples.empty()) << f;
    EXPECT_GE((double)a.samples.size() / a.sampleRate, 30.0) << f;
    LoopMetrics m = measureLoop(a.samples, a.sampleRate);
    EXPECT_LE(m.wrapStep, m.stepP999) << f;
  }
}

TEST(SoundBank, OpeningPhraseIsAShortOneShot) {
  Audio a = loadBankFile(kAudio + "/loading.mp3");
  ASSERT_FALSE(a.samples.empty());
  double seconds = (double)a.samples.size() / a.sampleRate;
  EXPECT_GE(seconds, 2.0);
  EXPECT_LE(seconds, 3.0);
  EXPECT_LT(std::fabs(a.samples.front()), 0.02);
  EXPECT_LT(std::fabs(a.samples.back()), 2e-3);
}

TEST(SoundBank, SameInputsGiveTheSameFile) {
  const std::string a = ::testing::TempDir() + "pluck_a.mp3", b = ::testing::TempDir() + "pluck_b.mp3";
  ASSERT_EQ(writeAudio(a, renderPluck(softTimbre(), 7), 44100), "");
  ASSERT_EQ(writeAudio(b, renderPluck(softTimbre(), 7), 44100), "");
  std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
  std::string da((std::istreambuf_iterator<char>(fa)), {}), db((std::istreambuf_iterator<char>(fb)), {});
  EXPECT_FALSE(da.empty());
  EXPECT_EQ(da, db);
  std::remove(a.c_str());
  std::remove(b.c_str());
}
