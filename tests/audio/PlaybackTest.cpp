// Rendered-signal checks of effect playback: pitch accuracy, resampling quality, pan and gain,
// loops, one-shots ending, and stop of all effects beside the music.
#include "AudioTestSupport.h"

namespace audiotest {
namespace {

struct PitchCase {
  int fileRate;
  double hz;
  float pitch;
};
void PrintTo(const PitchCase& c, std::ostream* os) { *os << c.hz << " Hz from " << c.fileRate << " Hz x " << c.pitch; }

class PitchTest : public AudioTest, public ::testing::WithParamInterface<PitchCase> {};

TEST_P(PitchTest, RendersAtPitchTimesFileFrequencyWithinHalfACent) {
  const PitchCase c = GetParam();
  tone("t.wav", c.hz, 1.1 * c.pitch, 0.5, c.fileRate);  // lasts a second once sped up
  ASSERT_GT(audio().playEffect("t.wav", false, c.pitch, 0.0f, 1.0f), 0);
  const Signal s = render(1.0);
  const double f = estimateFrequency(s.left, kRate, kRate / 20, kRate * 95 / 100);
  EXPECT_NEAR(cents(f, c.hz * c.pitch), 0.0, 0.5) << "measured " << f << " Hz";
}

INSTANTIATE_TEST_SUITE_P(Factors, PitchTest,
                         ::testing::Values(PitchCase{48000, 1000.0, 1.12246f}, PitchCase{48000, 440.0, 1.0f},
                                           PitchCase{44100, 293.66, 1.05946f}, PitchCase{44100, 1000.0, 1.1892f},
                                           PitchCase{48000, 500.0, 2.0f}, PitchCase{22050, 300.0, 4.0f}),
                         PrintedName());

TEST_F(AudioTest, PitchOneAtTheDeviceRateLeavesTheSampleUnchanged) {
  tone("t.wav", 1234.5, 0.5, 0.5);
  ASSERT_GT(audio().playEffect("t.wav", false, 1.0f, -1.0f, 1.0f), 0);
  const Signal s = render(0.5);
  double worst = 0.0;
  for (int i = 0; i < kRate / 2; ++i) {
    const double expected = 0.5 * std::sin(2.0 * kPi * 1234.5 * i / kRate);
    worst = std::max(worst, std::fabs(s.left[i] - expected));
  }
  EXPECT_LT(worst, 1e-6);
}

struct SnrCase {
  int fileRate;
  float pitch;
};
void PrintTo(const SnrCase& c, std::ostream* os) { *os << c.fileRate << " Hz x " << c.pitch; }

class ResamplerSnrTest : public AudioTest, public ::testing::WithParamInterface<SnrCase> {};

TEST_P(ResamplerSnrTest, OneKilohertzToneKeepsAtLeast90dB) {
  const SnrCase c = GetParam();
  tone("t.wav", 1000.0, 1.1 * std::max(1.0f, c.pitch), 0.5, c.fileRate);
  ASSERT_GT(audio().playEffect("t.wav", false, c.pitch, 0.0f, 1.0f), 0);
  const Signal s = render(1.0);
  EXPECT_GT(sineSnrDb(s.left, kRate, 1000.0 * c.pitch, kRate / 10, kRate * 9 / 10), 90.0);
}

INSTANTIATE_TEST_SUITE_P(Shifts, ResamplerSnrTest,
                         ::testing::Values(SnrCase{48000, 1.12246f}, SnrCase{44100, 1.0f}, SnrCase{44100, 1.12246f},
                                           SnrCase{48000, 0.75f}),
                         PrintedName());

struct AliasCase {
  double hz;
  float pitch;
};
void PrintTo(const AliasCase& c, std::ostream* os) { *os << c.hz << " Hz x " << c.pitch; }

class AliasingTest : public AudioTest, public ::testing::WithParamInterface<AliasCase> {};

TEST_P(AliasingTest, ContentShiftedAboveNyquistIsRemoved) {
  const AliasCase c = GetParam();
  tone("t.wav", c.hz, 0.5 * c.pitch, 0.5);
  ASSERT_GT(audio().playEffect("t.wav", false, c.pitch, -1.0f, 1.0f), 0);
  const Signal s = render(0.4);
  EXPECT_LT(20.0 * std::log10(rms(s.left, kRate / 20, kRate * 35 / 100) / (0.5 / std::sqrt(2.0))), -80.0);
}

INSTANTIATE_TEST_SUITE_P(Factors, AliasingTest,
                         ::testing::Values(AliasCase{15000.0, 2.0f}, AliasCase{8000.0, 4.0f}, AliasCase{20000.0, 1.5f}),
                         PrintedName());

struct LevelCase {
  float pan, gain;
  double left, right;  // expected amplitude factor per channel
};
void PrintTo(const LevelCase& c, std::ostream* os) { *os << "pan " << c.pan << " gain " << c.gain; }

class PanGainTest : public AudioTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(PanGainTest, ChannelLevelsFollowEqualPowerPanAndGain) {
  const LevelCase c = GetParam();
  tone("t.wav", 1000.0, 0.5, 0.5);
  ASSERT_GT(audio().playEffect("t.wav", false, 1.0f, c.pan, c.gain), 0);
  const Signal s = render(0.4);
  const double unit = 0.5 / std::sqrt(2.0);
  EXPECT_NEAR(rms(s.left, 960, 18240) / unit, c.left, 1e-4);
  EXPECT_NEAR(rms(s.right, 960, 18240) / unit, c.right, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Levels, PanGainTest,
                         ::testing::Values(LevelCase{-1.0f, 1.0f, 1.0, 0.0}, LevelCase{1.0f, 1.0f, 0.0, 1.0},
                                           LevelCase{0.0f, 1.0f, std::sqrt(0.5), std::sqrt(0.5)},
                                           LevelCase{0.0f, 0.5f, 0.5 * std::sqrt(0.5), 0.5 * std::sqrt(0.5)},
                                           LevelCase{-1.0f, 0.5f, 0.5, 0.0}),
                         PrintedName());

TEST_F(AudioTest, StereoSampleKeepsEachChannelOnItsSideThroughTheResampler) {
  // the file's left channel holds 500 Hz, its right 1000 Hz; both must come out clean and unmixed
  ASSERT_TRUE(writeTone(path("st.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 500.0, 22050, 0.5, 2));
  for (float pitch : {1.0f, 1.12246f}) {
    SCOPED_TRACE(pitch);
    ASSERT_GT(audio().playEffect("st.wav", false, pitch, 0.0f, 1.0f), 0);
    const Signal s = render(0.6);
    const size_t ends = static_cast<size_t>(0.5 / pitch * kRate);  // the one-shot's last output frame
    double left = 0.0, right = 0.0;
    EXPECT_GT(sineSnrDb(s.left, kRate, 500.0 * pitch, 2400, ends - 2400, &left), 90.0);
    EXPECT_GT(sineSnrDb(s.right, kRate, 1000.0 * pitch, 2400, ends - 2400, &right), 90.0);
    EXPECT_NEAR(left, 0.5, 1e-3);  // stereo files play at unity on both sides at the centre
    EXPECT_NEAR(right, 0.5, 1e-3);
    EXPECT_LT(peak(s.left, ends + 64, s.left.size()), 1e-7);
    EXPECT_LT(peak(s.right, ends + 64, s.right.size()), 1e-7);
  }
}

TEST_F(AudioTest, LoopPlaysSeamlesslyUntilStopped) {
  // 4800 frames hold exactly 48 cycles, so a seamless loop is one unbroken sine.
  tone("loop.wav", 480.0, 0.1, 0.5);
  for (float pitch : {1.0f, 1.12246f}) {
    SCOPED_TRACE(pitch);
    const int id = audio().playEffect("loop.wav", true, pitch, -1.0f, 1.0f);
    ASSERT_GT(id, 0);
    const Signal s = render(1.0);
    EXPECT_GT(sineSnrDb(s.left, kRate, 480.0 * pitch, 2400, kRate), 85.0);
    EXPECT_TRUE(audio().isEffectPlaying(id));
    audio().stopEffect(id);
    const Signal after = render(0.1);
    EXPECT_LT(peak(after.left, 480, after.left.size()), 1e-7);  // silent once the 2 ms stop ramp is over
    EXPECT_FALSE(audio().isEffectPlaying(id));
  }
}

TEST_F(AudioTest, LoopStartsFromItsFirstFrameNotFromItsEnd) {
  // Half silence, then a tone: until the loop has played once, the frames before its start are
  // silence, so the first pass opens silent; its end is heard only where the loop comes round.
  constexpr int kFrames = 4800, kSilent = 2400;
  std::vector<float> data(kFrames, 0.0f);
  for (int i = kSilent; i < kFrames; ++i) data[i] = static_cast<float>(0.5 * std::sin(2.0 * kPi * 1000.0 * i / kRate));
  for (int fileRate : {kRate, 44100}) {
    ASSERT_TRUE(writeFrames(path("half.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, fileRate, 1, data));
    for (float pitch : {1.12246f, 0.75f}) {
      SCOPED_TRACE(::testing::Message() << fileRate << " Hz x " << pitch);
      const int id = audio().playEffect("half.wav", true, pitch, -1.0f, 1.0f);
      ASSERT_GT(id, 0);
      const double step = pitch * fileRate / kRate;  // input frames per output frame
      const Signal s = renderFrames(static_cast<long long>(2.5 * kFrames / step));
      const auto at = [&](double input) { return static_cast<size_t>(input / step); };
      EXPECT_EQ(peak(s.left, 0, at(kSilent - 64)), 0.0) << "the first pass opens silent";
      EXPECT_GT(rms(s.left, at(kSilent + 64), at(kFrames - 64)), 0.3) << "the tone plays";
      EXPECT_EQ(peak(s.left, at(kFrames + 64), at(kFrames + kSilent - 64)), 0.0) << "the second pass's silence";
      EXPECT_GT(rms(s.left, at(kFrames + kSilent + 64), at(2 * kFrames - 64)), 0.3) << "and its tone";
      audio().stopEffect(id);
      render(0.05);
      audio().unloadEffect("half.wav");
    }
  }
}

TEST_F(AudioTest, OneShotEndsByItselfAndFreesItsVoice) {
  tone("short.wav", 700.0, 0.1, 0.5);
  const int id = audio().playEffect("short.wav", false, 1.0f, 0.0f, 1.0f);
  ASSERT_GT(id, 0);
  const Signal s = render(0.3);
  EXPECT_GT(rms(s.left, 0, kRate / 10), 0.1);
  EXPECT_LT(peak(s.left, kRate / 10 + 64, s.left.size()), 1e-7);
  EXPECT_FALSE(audio().isEffectPlaying(id));
  EXPECT_EQ(audio().getPlayingEffectCount(), 0);
  audio().stopEffect(id);  // finished id: nothing happens
}

TEST_F(AudioTest, StopAllEffectsSilencesEffectsButNotMusic) {
  tone("music.wav", 300.0, 0.5, 0.4);
  tone("fx.wav", 1000.0, 0.5, 0.4);
  audio().playBackgroundMusic("music.wav", true);
  const int loop = audio().playEffect("fx.wav", true, 1.0f, 0.0f, 1.0f);
  const int once = audio().playEffect("fx.wav", false, 1.0f, 0.0f, 1.0f);
  ASSERT_GT(loop, 0);
  ASSERT_GT(once, 0);
  render(0.1);
  audio().stopAllEffects();
  const Signal s = render(0.5);
  // what is left is the music alone: a clean 300 Hz at its own level
  double amplitude = 0.0;
  EXPECT_GT(sineSnrDb(s.left, kRate, 300.0, kRate / 10, kRate / 2, &amplitude), 60.0);
  EXPECT_NEAR(amplitude, 0.4, 1e-3);
  EXPECT_FALSE(audio().isEffectPlaying(loop));
  EXPECT_FALSE(audio().isEffectPlaying(once));
  EXPECT_TRUE(audio().isBackgroundMusicPlaying());
}

TEST_F(AudioTest, PreloadedSampleOutlivesItsUnloadWhileAVoicePlaysIt) {
  tone("t.wav", 500.0, 0.5, 0.5);
  audio().preloadEffect("t.wav");
  ASSERT_GT(audio().playEffect("t.wav", false, 1.0f, -1.0f, 1.0f), 0);
  audio().unloadEffect("t.wav");
  const Signal s = render(0.4);
  EXPECT_GT(sineSnrDb(s.left, kRate, 500.0, 1000, kRate * 35 / 100), 90.0);
}

TEST_F(AudioTest, TwentyOneStringsAtOnceStayBelowFullScaleWithoutFlatTops) {
  for (int i = 0; i < 21; ++i) tone("s" + std::to_string(i) + ".wav", 146.83 * std::pow(2.0, i / 7.0), 0.5, 0.9);
  for (int i = 0; i < 21; ++i)
    ASSERT_GT(audio().playEffect("s" + std::to_string(i) + ".wav", false, 1.0f, 0.0f, 1.0f), 0);
  const Signal s = render(0.5);
  EXPECT_LT(peak(s.left, 0, s.left.size()), 1.0);
  int flat = 0;  // consecutive equal samples at the top betray hard clipping
  for (size_t i = 1; i < s.left.size(); ++i) flat += std::fabs(s.left[i]) > 0.8f && s.left[i] == s.left[i - 1];
  EXPECT_EQ(flat, 0);
  EXPECT_GT(peak(s.left, 0, s.left.size()), 0.5);  // still loud
}

TEST_F(AudioTest, AMissingFileSoundsItsStandInAtTheScaledPitchOrNothingWithoutOne) {
  tone("near.wav", 400.0, 0.5, 0.5);
  EXPECT_EQ(audio().playEffect("later.wav", false, 1.0f, 0.0f, 1.0f), 0);
  audio().setStandIn([](const std::string& file) {
    return file == "later.wav" ? engine::AudioEngine::StandIn{"near.wav", 2.0f} : engine::AudioEngine::StandIn{};
  });
  const int played = audio().playEffect("later.wav", false, 0.75f, 0.0f, 1.0f);
  const int unknown = audio().playEffect("other.wav", false, 1.0f, 0.0f, 1.0f);
  audio().setStandIn(nullptr);
  ASSERT_GT(played, 0);
  EXPECT_EQ(unknown, 0);
  const Signal s = render(0.2);
  EXPECT_NEAR(cents(estimateFrequency(s.left, kRate, kRate / 40, kRate / 5), 600.0), 0.0, 1.0);
}

}  // namespace
}  // namespace audiotest
