// The mixing path must not allocate: global operator new is counted while a render runs.
// Covers 64 voices of both kinds, loops crossing their seam, stops, streamed music and a recording tap.
#include <atomic>
#include <cstdlib>
#include <new>

#include "AudioTestSupport.h"
#include "engine/AudioTap.h"

namespace {
thread_local bool gCounting = false;  // only the rendering thread is counted
std::atomic<long> gAllocations{0};
}  // namespace

// The replacement pairs malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  if (gCounting) gAllocations.fetch_add(1);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace audiotest {
namespace {

TEST_F(AudioTest, MixingAllocatesNothing) {
  tone("t.wav", 440.0, 0.2, 0.01, 44100);
  tone("stereo.wav", 300.0, 0.5, 0.4);
  ASSERT_TRUE(writeTone(path("st.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 330.0, 4410, 0.01, 2));
  audio().playBackgroundMusic("stereo.wav", true);
  std::vector<int> loops;
  for (int i = 0; i < 64; ++i) {
    const int id = audio().playEffect(i % 2 ? "t.wav" : "st.wav", i % 4 == 0, 1.0f + i / 64.0f, 0.0f, 1.0f);
    if (i % 4 == 0) loops.push_back(id);
  }
  std::vector<float> buffer(2 * 256);
  engine::AudioTap tap(65536);  // a recording tap, filled past its end so the dropping path runs too
  audio().attachOutputTap(&tap);
  // stops are queued before counting; the mixer takes them during the counted renders
  gCounting = true;
  for (int i = 0; i < 400; ++i) audio().renderOffline(buffer.data(), 256);
  gCounting = false;
  for (int id : loops) audio().stopEffect(id);
  gCounting = true;
  for (int i = 0; i < 10; ++i) audio().renderOffline(buffer.data(), 256);
  gCounting = false;
  audio().detachOutputTap();
  EXPECT_EQ(gAllocations.load(), 0);
  EXPECT_EQ(audio().getPlayingEffectCount(), 0);
  EXPECT_EQ(tap.pushedFrames(), 65536u);
  EXPECT_EQ(tap.droppedFrames(), 410u * 256 - 65536);
}

}  // namespace
}  // namespace audiotest
