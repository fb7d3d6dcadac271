// One-shots mixed from PCM resampled once per (file, pitch): they sound as the resampler makes them,
// a pitch glide takes over without a seam, a pair played twice is made, and the bytes kept are bounded.
#include <algorithm>

#include "AudioTestSupport.h"

namespace audiotest {
namespace {

struct CacheCase {
  int fileRate;
  double hz;
  float pitch;
  int channels;
};
void PrintTo(const CacheCase& c, std::ostream* os) {
  *os << c.hz << " Hz from " << c.fileRate << " Hz x " << c.pitch << " " << c.channels << " ch";
}

class ResampledCacheTest : public AudioTest, public ::testing::WithParamInterface<CacheCase> {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    const CacheCase c = GetParam();
    ASSERT_TRUE(writeTone(path("t.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, c.fileRate, c.hz,
                          static_cast<long long>(1.2 * c.fileRate), 0.5, c.channels));
  }
  void TearDown() override {
    audio().setResampledLimitBytes(size_t{64} << 20);
    AudioTest::TearDown();
  }
  // The effect played at the case's pitch and rendered for 0.5 s, with an optional glide after 0.1 s.
  Signal play(bool glide) {
    const int id = audio().playEffect("t.wav", false, GetParam().pitch, 0.3f, 0.8f);
    EXPECT_GT(id, 0);
    Signal s = renderFrames(kRate / 10);
    if (glide) audio().setEffectPitch(id, GetParam().pitch * 1.2f, 0.05f);
    const Signal rest = renderFrames(kRate * 4 / 10);
    s.left.insert(s.left.end(), rest.left.begin(), rest.left.end());
    s.right.insert(s.right.end(), rest.right.begin(), rest.right.end());
    return s;
  }
  Signal resampledDirectly(bool glide) {
    audio().setResampledLimitBytes(0);
    const Signal s = play(glide);
    audio().setResampledLimitBytes(size_t{64} << 20);
    audio().stopAllEffects();
    renderFrames(kRate / 20);  // past the stop's fade
    return s;
  }
  void prepared() {
    audio().prepareEffect("t.wav", GetParam().pitch);
    audio().waitForResampling();
    ASSERT_GT(audio().getResampledBytes(), 0u);
  }
};

double largestDifference(const Signal& a, const Signal& b) {
  double worst = 0.0;
  for (size_t i = 0; i < a.left.size(); ++i) {
    worst = std::max({worst, std::fabs(static_cast<double>(a.left[i]) - b.left[i]),
                      std::fabs(static_cast<double>(a.right[i]) - b.right[i])});
  }
  return worst;
}

TEST_P(ResampledCacheTest, ReadyMadeVoiceSoundsAsTheResamplerMakesIt) {
  const Signal direct = resampledDirectly(false);
  prepared();
  const Signal cached = play(false);
  EXPECT_GT(peak(cached.left, 0, cached.left.size()), 0.1);
  EXPECT_LT(largestDifference(cached, direct), 1e-6);
}

TEST_P(ResampledCacheTest, PitchGlideTakesTheVoiceOverWithoutASeam) {
  const Signal direct = resampledDirectly(true);
  prepared();
  const Signal cached = play(true);
  EXPECT_LT(largestDifference(cached, direct), 1e-6) << "the hand-over is heard";
  const double f = estimateFrequency(cached.left, kRate, kRate / 5, kRate * 45 / 100);
  EXPECT_NEAR(cents(f, GetParam().hz * GetParam().pitch * 1.2), 0.0, 1.0);
}

TEST_P(ResampledCacheTest, VoiceKeepsItsPcmWhenTheCacheLetsGoOfIt) {
  const Signal direct = resampledDirectly(false);
  prepared();
  ASSERT_GT(audio().playEffect("t.wav", false, GetParam().pitch, 0.3f, 0.8f), 0);
  Signal s = renderFrames(kRate / 10);
  audio().setResampledLimitBytes(0);
  audio().unloadEffect("t.wav");
  const Signal rest = renderFrames(kRate * 4 / 10);
  s.left.insert(s.left.end(), rest.left.begin(), rest.left.end());
  s.right.insert(s.right.end(), rest.right.begin(), rest.right.end());
  EXPECT_LT(largestDifference(s, direct), 1e-6);
  EXPECT_EQ(audio().getResampledBytes(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Pairs, ResampledCacheTest,
                         ::testing::Values(CacheCase{44100, 1000.0, 1.12246f, 1},
                                           CacheCase{44100, 10000.0, 0.943874f, 1}, CacheCase{48000, 440.0, 1.0f, 2},
                                           CacheCase{22050, 300.0, 1.5f, 1}),
                         PrintedName());

TEST_F(AudioTest, PairPlayedTwiceIsResampledAndTheBytesKeptStayBounded) {
  for (int i = 0; i < 4; ++i) tone("t" + std::to_string(i) + ".wav", 500.0 + 100 * i, 0.5);
  audio().playEffect("t0.wav", false, 1.25f);
  audio().waitForResampling();
  EXPECT_EQ(audio().getResampledBytes(), 0u) << "made after one play";
  audio().playEffect("t0.wav", false, 1.25f);
  audio().waitForResampling();
  const size_t one = audio().getResampledBytes();
  EXPECT_NEAR(static_cast<double>(one), 0.5 * kRate / 1.25 * sizeof(float), 0.02 * one);
  audio().stopAllEffects();
  renderFrames(kRate / 10);  // the voices let go

  audio().setResampledLimitBytes(2 * one + one / 2);  // room for two such pairs
  for (int i = 0; i < 4; ++i) audio().prepareEffect("t" + std::to_string(i) + ".wav", 1.25f);
  audio().waitForResampling();
  EXPECT_LE(audio().getResampledBytes(), 2 * one + one / 2);
  EXPECT_GE(audio().getResampledBytes(), 2 * one) << "the newest pairs take the room of the oldest";
  audio().setResampledLimitBytes(size_t{64} << 20);
}

}  // namespace
}  // namespace audiotest
