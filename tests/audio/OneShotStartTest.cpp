// Rendered checks of how a one-shot starts: a file's silent lead-in (and an encoder's pre-echo in it)
// is not heard, the attack sounds in the first millisecond, and the start makes no click.
#include <algorithm>

#include "AudioTestSupport.h"
#include "engine/testing/AttackTime.h"
#include "engine/testing/SignalSteps.h"

namespace audiotest {
namespace {

using engine::testing::attackFrame;
using engine::testing::largestStep;

constexpr long long kLeadIn = 576;  // one MP3 granule of silence before the attack, as the bank has

// A low pluck-like tone after `kLeadIn` silent frames: rises from zero, decays over a second.
std::vector<float> leadInPluck(int rate) {
  std::vector<float> x(static_cast<size_t>(kLeadIn + rate), 0.0f);
  for (long long i = kLeadIn; i < static_cast<long long>(x.size()); ++i) {
    const double t = static_cast<double>(i - kLeadIn) / rate;
    x[static_cast<size_t>(i)] = static_cast<float>(0.8 * std::exp(-t / 0.4) * std::sin(2.0 * kPi * 110.0 * t));
  }
  return x;
}

bool writeMono(const std::string& path, int format, int rate, const std::vector<float>& x) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return false;
  sf_writef_float(file, x.data(), static_cast<sf_count_t>(x.size()));
  sf_close(file);
  return true;
}

struct StartCase {
  const char* file;
  int format;
  int rate;
  float pitch;
};
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.file << " at " << c.rate << " Hz x " << c.pitch; }

class OneShotStartTest : public AudioTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(OneShotStartTest, AttackSoundsInTheFirstMillisecondWithNoStepAtTheStart) {
  const StartCase c = GetParam();
  ASSERT_TRUE(writeMono(path(c.file), c.format, c.rate, leadInPluck(c.rate)));
  ASSERT_GT(audio().playEffect(c.file, false, c.pitch, 0.0f, 1.0f), 0);
  const Signal s = render(0.5);
  EXPECT_EQ(attackFrame(s.left, kRate), 0) << "the first millisecond is within 20 dB of the loudest";
  // From silence into the first frame: no larger step than the pluck's own.
  EXPECT_LE(std::fabs(s.left[0]), largestStep(s.left, 1, kRate / 100));
}

INSTANTIATE_TEST_SUITE_P(Files, OneShotStartTest,
                         ::testing::Values(StartCase{"p.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 1.0f},
                                           StartCase{"p.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 1.12246f},
                                           StartCase{"p.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 1.0f},
                                           StartCase{"p.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2.0f}),
                         PrintedName());

TEST_F(AudioTest, OneShotSkipsItsLeadInAndKeepsTheAttackSampleForSample) {
  const std::vector<float> x = leadInPluck(kRate);
  ASSERT_TRUE(writeMono(path("p.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, kRate, x));
  ASSERT_GT(audio().playEffect("p.wav", false, 1.0f, -1.0f, 1.0f), 0);  // pitch 1 at the device rate
  const Signal s = render(0.2);
  EXPECT_LT(std::fabs(s.left[0]), 1e-6f) << "the lead-in is digital silence: the start is too";
  // rendered frame n is file frame n + lag, for one lag inside the lead-in
  long long found = -1;
  for (long long lag = kLeadIn - 16; lag <= kLeadIn && found < 0; ++lag) {
    bool same = true;
    for (size_t n = 0; n < 4800 && same; ++n) same = std::fabs(s.left[n] - x[n + static_cast<size_t>(lag)]) < 1e-6f;
    if (same) found = lag;
  }
  EXPECT_GE(found, 0) << "the pluck is not played sample for sample from within 16 frames before its attack";
}

TEST_F(AudioTest, LoopsStartAtTheirFirstFrame) {
  tone("loop.wav", 1000.0, 0.1, 0.5);
  ASSERT_GT(audio().playEffect("loop.wav", true, 1.0f, -1.0f, 1.0f), 0);
  const Signal s = render(0.01);
  for (int i = 0; i < 48; ++i) EXPECT_NEAR(s.left[i], 0.5 * std::sin(2.0 * kPi * 1000.0 * i / kRate), 1e-6) << i;
}

}  // namespace
}  // namespace audiotest
