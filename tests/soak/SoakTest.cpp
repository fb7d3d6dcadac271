// Long simulated play on the headless harness, time given frame by frame (no wall clock): plucks,
// glissandi, tremolos, presses, the pop-up menu with the song list and help, lessons and recordings,
// mixed offline. At the end no voice plays and the objects, textures and heap equal the start's.
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "GestureFixture.h"
#include "app/AppShared.h"
#include "app/RefArray.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/NullRenderBackend.h"
#include "engine/Ref.h"
#include "engine/TextureCache.h"
#include "songs/SongScene_iPhone.h"

namespace {

constexpr int kRate = 8000;  // offline mixing rate: the voices' lives are the same at any rate
constexpr int kFps = 60;

struct Counts {
  size_t objects, textures, cached, heap;
};

size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return 0;  // the sanitizer's allocator keeps its own books
#else
  return mallinfo2().uordblks;
#endif
}

class SoakTest : public GestureTest {
 protected:
  void SetUp() override {
    GestureTest::SetUp();
    audio()->useOfflineBackend(kRate);
    startZither();
    scrollToTop();
  }

  // One frame of time: the scene steps and the mixer renders exactly that long.
  void frame() {
    harness->step(1.0f / kFps);
    const int frames = static_cast<int>((frameCount + 1) * kRate / kFps - frameCount * kRate / kFps);
    audio()->renderOffline(buffer.data(), frames);
    ++frameCount;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }

  engine::Menu* sideMenu() const { return dynamic_cast<engine::Menu*>(board()->getChildByTag(1000)); }
  void tapNode(engine::Node* item) {
    const engine::Vec2 world = item->getParent()->convertToWorldSpace(item->getPosition());
    harness->tap(world.x, 640 - world.y, 7);
  }

  void tapString(int i, int finger) { harness->tap(onRight(i).x, onRight(i).y, finger); }
  void pluck() {
    tapString(pick(0, 8), 1);
    frames(pick(5, 40));
  }
  void glissando() {
    const int from = pick(0, 8), to = pick(0, 8);
    began({{1, onRight(from)}});
    for (int i = from; i != to; i += from < to ? 1 : -1) {
      moved({{1, onRight(i + (from < to ? 1 : -1))}});
      frame();
    }
    ended({{1, onRight(to)}});
    frames(pick(5, 30));
  }
  void tremolo() {
    const int i = pick(0, 8);
    began({{2, onRight(i)}});
    for (int rub = 0; rub < pick(20, 120); ++rub) {
      moved({{2, onRight(i, rub % 2 ? 14.0f : -14.0f)}});
      frame();
    }
    ended({{2, onRight(i)}});
    frames(10);
  }
  void press() {
    const int i = pick(0, 8);
    began({{3, onLeft(i)}});
    frames(pick(2, 20));
    tapString(i, 4);
    frames(pick(10, 60));
    ended({{3, onLeft(i)}});
    frames(5);
  }
  void menus() {
    zither->showMoreMenu(nullptr);
    frames(10);
    const int button = pick(0, 1) ? 101 : 201;  // the song list or help
    tapNode(board()->getChildByTag(1101)->getChildByTag(1011)->getChildByTag(button));
    frames(pick(10, 60));
    engine::Director::getInstance()->popScene();
    frames(10);
  }
  void lesson() {
    SongScene_iPhone::LoadDataFromDatabase(pick(1, 16));
    teachingMode = pick(0, 1);
    teaching = true;
    engine::Director::getInstance()->pushScene(engine::Scene::create());
    frame();
    engine::Director::getInstance()->popScene();
    for (int n = pick(60, 600); n > 0; --n) {
      if (teachingMode == 1 && n % 20 == 0) tapString(pick(0, 8), 5);
      frame();
    }
    if (teaching) zither->interruptEndTeach();
    frames(10);
  }
  void recording() {
    auto* toggle = dynamic_cast<engine::MenuItemToggle*>(sideMenu()->getChildByTag(21));
    tapNode(toggle);
    for (int n = pick(5, 20); n > 0; --n) (pick(0, 2) ? pluck() : tremolo());
    tapNode(toggle);
    frames(10);
  }

  void activity() {
    switch (pick(0, 14)) {
      case 0:
      case 1:
      case 2:
      case 3:
      case 4:
        pluck();
        break;
      case 5:
      case 6:
        glissando();
        break;
      case 7:
      case 8:
        tremolo();
        break;
      case 9:
      case 10:
        press();
        break;
      case 11:
        menus();
        break;
      case 12:
        lesson();
        break;
      default:
        recording();
        break;
    }
  }

  // After every voice has rung out (plucks last a few seconds), with the instrument alone on screen.
  Counts settle() {
    frames(12 * kFps);
    // Pictures no node shows any more are let go, as on a memory warning, so only live ones count.
    engine::Director::getInstance()->getTextureCache()->removeUnusedTextures();
    harness->step(0);
    // The last lesson's notes and the last recording's notes are held until the next one: state, not leaks.
    const size_t held = (songNotes != nullptr ? songNotes->size() : 0) + zither->recordedNotes.size();
    // Plucks at factors played again are resampled once and kept, within a byte bound: a cache like
    // the decoded samples', so its PCM is not counted as growth.
    audio()->waitForResampling();
    return {engine::Ref::getLiveCount() - held, harness->backend()->liveTextureCount(),
            engine::Director::getInstance()->getTextureCache()->getTextureCount(),
            heapInUse() - std::min(heapInUse(), audio()->getResampledBytes())};
  }

  std::mt19937 random{20261224};
  std::vector<float> buffer = std::vector<float>(2 * kRate);
  long long frameCount = 0;
};

TEST_F(SoakTest, PlayForALongTimeLeavesNothingBehind) {
  const char* asked = std::getenv("GZ_SOAK_SECONDS");
  const long long seconds = asked ? std::atoll(asked) : 120;
  // A first round of every activity, then a tenth of the time (at least a minute) of play, fill the
  // decoded-sample cache, which stays for the process.
  pluck(), glissando(), tremolo(), press(), menus(), lesson(), recording();
  long long activities = 0;
  const auto play = [&](long long until) {
    while (frameCount < until) {
      activity();
      if (++activities % 64 == 0) {  // the harness's records of calls and log lines are for tests, not soaks
        audio()->clearCallRecord();
        harness->clearLog();
      }
      if (std::getenv("GZ_SOAK_TRACE") && activities % 500 == 0) {
        const Counts c = settle();
        std::printf("at %lld s: objects %zu textures %zu heap %zu\n", frameCount / kFps, c.objects, c.textures, c.heap);
      }
    }
  };
  play(frameCount + std::max(60LL, seconds / 10) * kFps);
  audio()->clearCallRecord();
  harness->clearLog();
  const Counts start = settle();
  play(frameCount + seconds * kFps);
  audio()->clearCallRecord();
  harness->clearLog();
  const Counts finish = settle();
  std::printf(
      "soak: %lld s simulated (after the warm-up), %lld activities; objects %zu -> %zu, textures %zu -> %zu, "
      "cached %zu -> %zu, heap in use %zu -> %zu bytes\n",
      seconds, activities, start.objects, finish.objects, start.textures, finish.textures, start.cached, finish.cached,
      start.heap, finish.heap);
  EXPECT_EQ(audio()->getPlayingEffectCount(), 0) << "a voice is still playing";
  EXPECT_EQ(finish.objects, start.objects) << "engine objects leaked";
  EXPECT_EQ(finish.textures, start.textures) << "textures leaked";
  EXPECT_EQ(finish.cached, start.cached);
  // Flat: growth within 256 KiB however long the run (allocator slack, not a per-action leak).
  EXPECT_LE(finish.heap, start.heap + 256 * 1024) << "heap grew";
}

}  // namespace
