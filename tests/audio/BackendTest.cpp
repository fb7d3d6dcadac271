// Back ends and the call record (kept only when switched on): null accepts and records, the SDL
// device plays through SDL's disk driver into a file, a device that cannot open falls back with one log line.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

#include "AudioTestSupport.h"
#include "engine/AudioTap.h"

namespace audiotest {
namespace {

TEST_F(AudioTest, CallRecordHoldsEveryCallAsMade) {
  tone("t.wav", 1000.0, 0.2);
  audio().preloadEffect("t.wav");
  const int id = audio().playEffect("t.wav", true, 1.12246f, -0.5f, 0.8f);
  audio().stopEffect(id);
  audio().playEffect("nothing.wav", false, 2.0f, 0.0f, 1.0f);
  audio().stopAllEffects();
  const auto& calls = audio().getCallRecord();
  ASSERT_EQ(calls.size(), 5u);
  using K = engine::AudioCall::Kind;
  EXPECT_EQ(calls[0].kind, K::PreloadEffect);
  EXPECT_EQ(calls[1].kind, K::PlayEffect);
  EXPECT_EQ(calls[1].file, "t.wav");
  EXPECT_TRUE(calls[1].loop);
  EXPECT_FLOAT_EQ(calls[1].pitch, 1.12246f);
  EXPECT_FLOAT_EQ(calls[1].pan, -0.5f);
  EXPECT_FLOAT_EQ(calls[1].gain, 0.8f);
  EXPECT_EQ(calls[1].id, id);
  EXPECT_EQ(calls[2].kind, K::StopEffect);
  EXPECT_EQ(calls[2].id, id);
  EXPECT_EQ(calls[3].id, 0);  // the missing file played nothing
  EXPECT_EQ(calls[4].kind, K::StopAllEffects);
  audio().clearCallRecord();
  EXPECT_TRUE(audio().getCallRecord().empty());

  audio().setCallRecording(false);  // the program's setting: nothing is kept
  const int bent = audio().playEffect("t.wav");
  EXPECT_GT(bent, 0);
  audio().setEffectPitch(bent, 1.12246f, 0.08f);
  audio().stopAllEffects();
  EXPECT_TRUE(audio().getCallRecord().empty());
}

TEST_F(AudioTest, NullBackendGivesIdsAndStopsAtOnce) {
  tone("t.wav", 1000.0, 0.2);
  audio().useNullBackend();
  const int a = audio().playEffect("t.wav", false, 1.0f, 0.0f, 1.0f);
  const int b = audio().playEffect("t.wav", true, 1.0f, 0.0f, 1.0f);
  EXPECT_GT(a, 0);
  EXPECT_GT(b, a);
  EXPECT_TRUE(audio().isEffectPlaying(b));
  audio().stopEffect(b);
  EXPECT_FALSE(audio().isEffectPlaying(b));
  audio().playBackgroundMusic("t.wav", true);
  EXPECT_TRUE(audio().isBackgroundMusicPlaying());
  audio().stopBackgroundMusic();
  EXPECT_FALSE(audio().isBackgroundMusicPlaying());
}

TEST_F(AudioTest, MusicLoopsWithoutAGapAndStopsOnRequest) {
  // 0.25 s of 400 Hz is exactly 100 cycles; a gapless loop stays one clean sine over many passes.
  tone("m.wav", 400.0, 0.25, 0.5);
  audio().playBackgroundMusic("m.wav", true);
  const Signal s = render(3.0);
  EXPECT_GT(sineSnrDb(s.left, kRate, 400.0, kRate / 10, 3 * kRate), 85.0);
  audio().stopBackgroundMusic();
  const Signal after = render(0.1);
  EXPECT_LT(peak(after.left, 480, after.left.size()), 1e-7);
  EXPECT_FALSE(audio().isBackgroundMusicPlaying());
}

TEST_F(AudioTest, OneShotMusicEndsByItself) {
  tone("m.wav", 400.0, 0.25, 0.5);
  audio().playBackgroundMusic("m.wav", false);
  const Signal s = render(0.5);
  EXPECT_GT(rms(s.left, 0, kRate / 4), 0.3);
  EXPECT_LT(peak(s.left, kRate / 4 + 64, s.left.size()), 1e-7);
  EXPECT_FALSE(audio().isBackgroundMusicPlaying());
}

TEST_F(AudioTest, DeviceBackendPlaysThroughSdlDiskDriver) {
  const std::string out = path("device.raw");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  tone("t.wav", 1000.0, 0.5, 0.5);
  ASSERT_TRUE(audio().openDeviceBackend(256));
  EXPECT_EQ(audio().getSampleRate(), 48000);
  ASSERT_GT(audio().playEffect("t.wav", false, 1.0f, 0.0f, 1.0f), 0);
  for (int i = 0; i < 100 && audio().getPlayingEffectCount() > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(audio().getPlayingEffectCount(), 0);  // the device thread played it to its end
  audio().shutdown();
  std::ifstream in(out, std::ios::binary);
  std::vector<float> samples;
  float v;
  while (in.read(reinterpret_cast<char*>(&v), sizeof v)) samples.push_back(v);
  EXPECT_GT(peak(samples, 0, samples.size()), 0.3);
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
}

TEST_F(AudioTest, DeviceThatCannotOpenFallsBackWithOneLogLine) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  EXPECT_FALSE(audio().openDeviceBackend(256));
  unsetenv("SDL_AUDIODRIVER");
  EXPECT_EQ(loggedCount("no audio device"), 1);
  tone("t.wav", 1000.0, 0.2);
  EXPECT_GT(audio().playEffect("t.wav", false, 1.0f, 0.0f, 1.0f), 0);  // null back end: accepted
}

// The device removed while a sound plays: one log line, the sound still ends (mixed silently), and a
// device is opened again once one is there (the dummy driver always has one).
TEST_F(AudioTest, ARemovedDeviceGoesOnSilentlyAndIsOpenedAgain) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  tone("t.wav", 1000.0, 0.3, 0.5);
  ASSERT_TRUE(audio().openDeviceBackend(256));
  const int id = audio().playEffect("t.wav", false, 1.0f, 0.0f, 1.0f);
  ASSERT_GT(id, 0);
  audio().deviceRemoved();
  bool reopened = false, endedWhileLost = false;
  for (int i = 0; i < 150 && !reopened; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    audio().update();
    reopened = logged("audio device opened again");
    endedWhileLost |= !reopened && !audio().isEffectPlaying(id);
  }
  EXPECT_TRUE(reopened);
  EXPECT_EQ(loggedCount("audio device lost"), 1);
  EXPECT_TRUE(endedWhileLost) << "the sound stayed stuck while the device was gone";
  const int again = audio().playEffect("t.wav", false, 1.0f, 0.0f, 1.0f);
  for (int i = 0; i < 100 && audio().isEffectPlaying(again); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(audio().isEffectPlaying(again)) << "the reopened device does not play";
  audio().shutdown();
  unsetenv("SDL_AUDIODRIVER");
}

void countBuffer(const float*, int, void* user) { static_cast<std::atomic<int>*>(user)->fetch_add(1); }

bool waitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 400 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return done();
}

// While the device runs, the observer, the tap and a reset reach its thread through the command
// queue: each is in effect when the call returns, and what was let go of is not touched again.
TEST_F(AudioTest, ChangesWhileTheDeviceRunsAreInEffectWhenTheCallReturns) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  tone("t.wav", 1000.0, 1.0, 0.5);
  ASSERT_TRUE(audio().openDeviceBackend(256));
  std::atomic<int> buffers{0};
  audio().setRenderObserver(countBuffer, &buffers);
  ASSERT_GT(audio().playEffect("t.wav", true, 1.0f, 0.0f, 1.0f), 0);
  engine::AudioTap tap(1 << 15);
  ASSERT_TRUE(audio().attachOutputTap(&tap));
  EXPECT_TRUE(waitFor([&] { return tap.pushedFrames() >= 4096; })) << "the device thread mixes nothing";

  audio().detachOutputTap();
  const uint64_t pushed = tap.pushedFrames();
  audio().setRenderObserver(nullptr, nullptr);
  const int observed = buffers.load();
  audio().reset();
  EXPECT_EQ(audio().getPlayingEffectCount(), 0);
  engine::AudioTap after(1 << 15);
  ASSERT_TRUE(audio().attachOutputTap(&after));
  EXPECT_TRUE(waitFor([&] { return after.availableFrames() >= 4096; }));
  audio().detachOutputTap();
  EXPECT_EQ(tap.pushedFrames(), pushed) << "the detached tap was written to";
  EXPECT_EQ(buffers.load(), observed) << "the removed observer was called";
  EXPECT_GT(observed, 0);
  std::vector<float> heard(2 * after.capacityFrames());
  heard.resize(2 * after.pop(heard.data(), after.capacityFrames()));
  EXPECT_EQ(peak(heard, 0, heard.size()), 0.0) << "the loop sounds on after the reset";
  audio().shutdown();
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace audiotest
