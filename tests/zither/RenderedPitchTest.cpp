// Plucks rendered by the offline audio back end sound the note their scale label names, measured
// on the signal, for the keys whose strings sit below, on and above their samples; harmonics the octave.
#include <vector>

#include "PitchTrack.h"
#include "TestNotes.h"
#include "ZitherFixture.h"

TEST_F(ZitherTest, RenderedPlucksSoundTheirLabelledNotes) {
  if (!resourceExists("zheng_forte_1_1.mp3")) GTEST_SKIP() << "samples not generated";
  struct Case {
    int key, string;
    bool pressed;
  };
  const Case cases[] = {
      {6, 0, false}, {6, 0, true}, {7, 3, false}, {7, 5, true}, {1, 4, true}, {5, 12, true}, {2, 20, false},
  };
  constexpr int kRate = 48000;
  for (const Case& c : cases) {
    audio()->useOfflineBackend(kRate);
    biandiao = c.key;
    zither->yinjieWithSound();
    zither->changeSoundXishu();
    zither->xianBoard().setPressed(c.string, c.pressed, zither->xian(c.string).anyinPitch);
    zither->startXianActionWithIndex(c.string);

    std::vector<float> stereo(static_cast<size_t>(kRate) * 2 * 3 / 4);  // 0.75 s
    audio()->renderOffline(stereo.data(), kRate * 3 / 4);
    std::vector<float> mono;
    for (size_t f = kRate / 5; f < stereo.size() / 2; ++f) mono.push_back(stereo[2 * f] + stereo[2 * f + 1]);
    const double hz = fundamentalHz(mono, kRate, 55, 1500);
    const int expected = labelMidi(c.key, zither->yinjie(c.string + (c.pressed ? 21 : 0)));
    ASSERT_GT(hz, 0) << "key " << c.key << " string " << c.string;
    EXPECT_NEAR(midiOfHz(hz), expected, 0.15)
        << "key " << c.key << " string " << c.string << (c.pressed ? " pressed" : " open") << ": " << hz << " Hz";
    zither->xianBoard().setPressed(c.string, false, zither->xian(c.string).anyinPitch);
  }
  audio()->useNullBackend();
}

namespace {

// Largest DFT magnitude (Hann window) within +-2 % of `hz`.
double peakNear(const std::vector<float>& x, int rate, double hz) {
  double best = 0;
  for (double f = hz * 0.98; f <= hz * 1.02; f += 0.5) {
    double re = 0, im = 0;
    const double w = 2 * M_PI * f / rate;
    for (size_t n = 0; n < x.size(); ++n) {
      const double hann = 0.5 - 0.5 * std::cos(2 * M_PI * n / (x.size() - 1));
      re += x[n] * hann * std::cos(w * n);
      im -= x[n] * hann * std::sin(w * n);
    }
    best = std::max(best, std::hypot(re, im));
  }
  return best;
}

}  // namespace

TEST_F(ZitherTest, HarmonicsSoundTheOctaveWithTheOddPartialsGone) {
  if (!resourceExists(harmonicFileName(0, 0))) GTEST_SKIP() << "harmonics not generated";
  constexpr int kRate = 48000;
  for (int timbre : {0, 1}) {
    for (int string : {0, 5, 12, 20}) {
      audio()->useOfflineBackend(kRate);
      ASSERT_NE(audio()->playEffect(harmonicFileName(timbre, string)), 0);
      std::vector<float> stereo(2 * static_cast<size_t>(kRate) * 6 / 10);
      audio()->renderOffline(stereo.data(), kRate * 6 / 10);
      const std::vector<float> all = monoOf(stereo);
      const std::vector<float> x(all.begin() + kRate / 10, all.end());  // 0.1 .. 0.6 s
      const double open = 440.0 * std::pow(2.0, (sampleMidi(string) - 69) / 12.0);
      const std::string what = harmonicFileName(timbre, string);
      EXPECT_NEAR(centsBetween(fundamentalHz(x, kRate, 55, 3000), 2 * open), 0, 10) << what;
      const double octave = peakNear(x, kRate, 2 * open);
      for (int k : {1, 3, 5}) {
        if (k * open > 0.45 * kRate) continue;
        EXPECT_LT(20 * std::log10(peakNear(x, kRate, k * open) / octave), -30) << what << " partial " << k;
      }
    }
  }
  audio()->useNullBackend();
}
