// The engine's output tap: exactly the mixed buffers rendered while attached, in order, and a ring
// that keeps what fits, counts what did not, and wraps around without losing a frame.
#include <vector>

#include "AudioTestSupport.h"
#include "engine/AudioTap.h"

namespace {

using audiotest::AudioTest;

std::vector<float> popAll(engine::AudioTap& tap) {
  std::vector<float> out(2 * tap.capacityFrames());
  out.resize(2 * tap.pop(out.data(), tap.capacityFrames()));
  return out;
}

class OutputTapTest : public AudioTest {};

TEST_F(OutputTapTest, GetsEveryBufferMixedWhileAttachedAndNothingElse) {
  tone("a.wav", 440.0, 2.0);
  audio().playEffect("a.wav", true, 1.25f, 0.3f);
  std::vector<float> buffer(2 * 3000);
  audio().renderOffline(buffer.data(), 700);  // before: not copied

  engine::AudioTap tap(8192);
  ASSERT_TRUE(audio().attachOutputTap(&tap));
  std::vector<float> expected;
  for (int frames : {256, 256, 1, 3000, 255}) {  // 3000 crosses the mixer's 1024-frame chunks
    audio().renderOffline(buffer.data(), frames);
    expected.insert(expected.end(), buffer.begin(), buffer.begin() + 2 * frames);
  }
  audio().detachOutputTap();
  audio().renderOffline(buffer.data(), 512);  // after: not copied

  EXPECT_EQ(tap.pushedFrames(), 3768u);
  EXPECT_EQ(tap.droppedFrames(), 0u);
  const std::vector<float> got = popAll(tap);
  ASSERT_EQ(got.size(), expected.size());
  EXPECT_TRUE(got == expected) << "the tap holds the rendered samples bit for bit";
  EXPECT_GT(audiotest::peak(got, 0, got.size()), 0.1);
}

TEST_F(OutputTapTest, StaysAttachedAcrossBackEndSwitchesAndSaysWhenNothingIsMixed) {
  engine::AudioTap tap(1024);
  audio().useNullBackend();
  EXPECT_FALSE(audio().attachOutputTap(&tap)) << "the null back end mixes nothing";
  audio().useOfflineBackend(audiotest::kRate);
  std::vector<float> buffer(2 * 300, 1.0f);
  audio().renderOffline(buffer.data(), 300);
  EXPECT_EQ(tap.pushedFrames(), 300u);
  audio().reset();
  audio().renderOffline(buffer.data(), 300);
  EXPECT_EQ(tap.pushedFrames(), 600u);
  audio().detachOutputTap();
}

TEST(AudioTap, KeepsWhatFitsCountsTheRestAndWrapsAroundInOrder) {
  engine::AudioTap tap(1000);
  ASSERT_EQ(tap.capacityFrames(), 1024u);
  // Frame n holds (n, -n): order, loss and repetition all show in the values.
  long long next = 0, expectedNext = 0;
  auto push = [&](int frames) {
    std::vector<float> block(2 * frames);
    for (int i = 0; i < frames; ++i, ++next) {
      block[2 * i] = static_cast<float>(next);
      block[2 * i + 1] = static_cast<float>(-next);
    }
    tap.push(block.data(), frames);
  };
  auto popAndCheck = [&](size_t frames, size_t expectedCount) {
    std::vector<float> block(2 * frames);
    ASSERT_EQ(tap.pop(block.data(), frames), expectedCount);
    for (size_t i = 0; i < expectedCount; ++i, ++expectedNext) {
      ASSERT_EQ(block[2 * i], static_cast<float>(expectedNext)) << i;
      ASSERT_EQ(block[2 * i + 1], static_cast<float>(-expectedNext)) << i;
    }
  };

  push(512);
  push(512);
  push(300);  // no room: all 300 dropped
  EXPECT_EQ(tap.pushedFrames(), 1024u);
  EXPECT_EQ(tap.droppedFrames(), 300u);
  popAndCheck(1000, 1000);
  popAndCheck(100, 24);

  expectedNext = next;  // frames 1024 .. 1323 were dropped: what follows comes next
  push(700);            // lands across the ring's end
  push(400);            // 324 fit, 76 dropped
  EXPECT_EQ(tap.droppedFrames(), 376u);
  EXPECT_EQ(tap.availableFrames(), 1024u);
  popAndCheck(2048, 1024);
  popAndCheck(16, 0);
  tap.push(nullptr, 0);
  EXPECT_EQ(tap.pushedFrames(), 2048u);
}

}  // namespace
