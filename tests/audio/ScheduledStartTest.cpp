// Starts scheduled on the audio clock: a voice sounds from exactly its frame, whatever the size of
// the buffers it falls in or the pitch it plays at; a start asked for too late sounds at once and is
// counted; a voice not yet started can be stopped (never heard) or given another pitch.
#include <algorithm>

#include "AudioTestSupport.h"

namespace audiotest {
namespace {

struct ScheduleCase {
  float pitch;
  long long startFrame;
  int piece;  // frames per render call
};
void PrintTo(const ScheduleCase& c, std::ostream* os) {
  *os << "x" << c.pitch << " at " << c.startFrame << " in pieces of " << c.piece;
}

class ScheduledStartTest : public AudioTest, public ::testing::WithParamInterface<ScheduleCase> {
 protected:
  std::vector<float> renderInPieces(long long frames, int piece) {
    std::vector<float> left;
    std::vector<float> buffer(2 * static_cast<size_t>(piece));
    for (long long done = 0; done < frames; done += piece) {
      audio().renderOffline(buffer.data(), piece);
      for (int n = 0; n < piece; ++n) left.push_back(buffer[2 * static_cast<size_t>(n)]);
    }
    left.resize(static_cast<size_t>(frames));
    return left;
  }
};

TEST_P(ScheduledStartTest, SoundsFromItsFrameExactlyAsAnImmediateStartWould) {
  const ScheduleCase c = GetParam();
  tone("t.wav", 220.0, 1.0);
  // The immediate start: the reference waveform.
  ASSERT_GT(audio().playEffect("t.wav", false, c.pitch), 0);
  const std::vector<float> reference = renderInPieces(4096, 4096);
  audio().useOfflineBackend(kRate);  // clock back to 0, nothing playing

  ASSERT_EQ(audio().getAudioClock(), 0);
  ASSERT_GT(audio().playEffect("t.wav", false, c.pitch, 0.0f, 1.0f, c.startFrame), 0);
  const std::vector<float> out = renderInPieces(c.startFrame + 4096, c.piece);
  EXPECT_EQ(audio().getAudioClock(), (c.startFrame + 4096 + c.piece - 1) / c.piece * c.piece);
  for (long long n = 0; n < c.startFrame; ++n) ASSERT_EQ(out[static_cast<size_t>(n)], 0.0f) << "frame " << n;
  for (size_t n = 0; n < reference.size(); ++n)
    ASSERT_NEAR(out[static_cast<size_t>(c.startFrame) + n], reference[n], 1e-6f) << "frame " << n << " of the voice";
  EXPECT_GT(peak(out, static_cast<size_t>(c.startFrame), static_cast<size_t>(c.startFrame) + 480), 0.1);
  EXPECT_EQ(audio().getLateStartCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Frames, ScheduledStartTest,
                         ::testing::Values(ScheduleCase{1.0f, 1, 256}, ScheduleCase{1.0f, 300, 256},
                                           ScheduleCase{1.0f, 4799, 100}, ScheduleCase{1.5f, 2049, 3000},
                                           ScheduleCase{0.75f, 1024, 1024}),
                         PrintedName());

class ScheduledStartRulesTest : public AudioTest {
 protected:
  std::vector<float> renderLeft(int frames) {
    const Signal s = renderFrames(frames);
    return s.left;
  }
};

TEST_F(ScheduledStartRulesTest, AStartAskedForTooLateSoundsAtOnceAndIsCounted) {
  tone("t.wav", 220.0, 1.0);
  renderLeft(1000);
  ASSERT_EQ(audio().getAudioClock(), 1000);
  ASSERT_GT(audio().playEffect("t.wav", false, 1.0f, 0.0f, 1.0f, 500), 0);
  std::vector<float> out = renderLeft(256);
  EXPECT_GT(peak(out, 0, 48), 0.05) << "starts in the buffer that took it";
  EXPECT_EQ(audio().getLateStartCount(), 1);

  ASSERT_GT(audio().playEffect("t.wav", false, 1.0f, 0.0f, 1.0f, audio().getAudioClock()), 0);
  renderLeft(256);
  EXPECT_EQ(audio().getLateStartCount(), 1) << "a start on the very next frame is on time";
}

TEST_F(ScheduledStartRulesTest, TwoStartsInOneBufferEachSoundFromTheirFrame) {
  tone("a.wav", 220.0, 1.0, 0.3);
  tone("b.wav", 330.0, 1.0, 0.3);
  ASSERT_GT(audio().playEffect("a.wav", false, 1.0f, 0.0f, 1.0f, 100), 0);
  ASSERT_GT(audio().playEffect("b.wav", false, 1.0f, 0.0f, 1.0f, 900), 0);
  const std::vector<float> out = renderLeft(2048);
  EXPECT_EQ(peak(out, 0, 100), 0.0);
  EXPECT_GT(peak(out, 100, 148), 0.05);
  // From frame 900 on, the sum differs from "a" alone: render "a" alone to compare.
  audio().useOfflineBackend(kRate);
  ASSERT_GT(audio().playEffect("a.wav", false, 1.0f, 0.0f, 1.0f, 100), 0);
  const std::vector<float> alone = renderLeft(2048);
  for (int n = 0; n < 900; ++n) ASSERT_NEAR(out[static_cast<size_t>(n)], alone[static_cast<size_t>(n)], 1e-6f) << n;
  double difference = 0;
  for (int n = 900; n < 948; ++n) difference = std::max(difference, std::fabs(double(out[n]) - alone[n]));
  EXPECT_GT(difference, 0.05) << "the second voice joins on frame 900";
}

TEST_F(ScheduledStartRulesTest, StoppedBeforeItsFrameItIsNeverHeardAndAnotherPitchAppliesFromTheStart) {
  tone("t.wav", 200.0, 1.0);
  const int stopped = audio().playEffect("t.wav", false, 1.0f, 0.0f, 1.0f, 2000);
  ASSERT_GT(stopped, 0);
  renderLeft(1000);
  EXPECT_TRUE(audio().isEffectPlaying(stopped));
  audio().stopEffect(stopped);
  const std::vector<float> out = renderLeft(4000);
  EXPECT_EQ(peak(out, 0, out.size()), 0.0);
  EXPECT_FALSE(audio().isEffectPlaying(stopped));

  const int all = audio().playEffect("t.wav", false, 1.0f, 0.0f, 1.0f, audio().getAudioClock() + 500);
  audio().stopAllEffects();
  EXPECT_EQ(peak(renderLeft(2000), 0, 2000), 0.0);
  EXPECT_FALSE(audio().isEffectPlaying(all));

  const long long at = audio().getAudioClock() + 700;
  const int raised = audio().playEffect("t.wav", false, 1.0f, 0.0f, 1.0f, at);
  audio().setEffectPitch(raised, 1.5f, 0.2f);  // not heard yet: no glide, the new pitch from the start
  const std::vector<float> x = renderLeft(700 + kRate / 2);
  EXPECT_EQ(peak(x, 0, 700), 0.0);
  EXPECT_NEAR(estimateFrequency(x, kRate, 700 + 480, 700 + 4800), 300.0, 0.5);
}

}  // namespace
}  // namespace audiotest
