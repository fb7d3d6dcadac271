// Touch to sound: an SDL mouse click pushed into the desktop frame loop, through the input pump, the
// instrument scene and the mixer, to the first non-zero sample the device callback writes (SDL disk
// driver, 256-frame buffers). Reports the median and 99th percentile; run it under a display (xvfb-run)
// for SDL's real event wait, without one SDL waits by polling every millisecond.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "app/AppDelegate.h"
#include "FrameLoop.h"
#include "zither/ZitherScene_iPhone.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/testing/Harness.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBuffer = 256;

// Written by the audio thread's render observer, read by the benchmark thread.
struct Probe {
  std::atomic<bool> armed{false};
  std::atomic<long long> heardAt{0};     // steady-clock ticks of the first loud buffer after arming
  std::atomic<int> silentBuffers{0};     // consecutive all-zero buffers
  std::atomic<bool> silenceAsked{false};  // the loop thread stops every effect at its next frame
};
Probe probe;

void observe(const float* out, int frames, void*) {
  bool loud = false;
  for (int n = 0; n < 2 * frames && !loud; ++n) loud = out[n] != 0.0f;
  if (!loud) {
    probe.silentBuffers.fetch_add(1);
    return;
  }
  probe.silentBuffers.store(0);
  if (probe.armed.exchange(false)) probe.heardAt.store(Clock::now().time_since_epoch().count());
}

SDL_Event mouseButton(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = x;
  e.button.y = y;
  return e;
}

void waitFor(const std::function<bool()>& done) {
  const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(2);
  while (!done() && Clock::now() < giveUp) std::this_thread::sleep_for(std::chrono::microseconds(50));
}

void BM_ClickToFirstSample(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  engine::setLogSink([](const std::string&, const std::string&) {}, false);
  SDL_Init(SDL_INIT_EVENTS | SDL_INIT_AUDIO);
  engine::testing::Harness harness(GZ_RESOURCES_DIR, AppDelegate::resourceSearchPaths());
  harness.runScene(ZitherScene_iPhone::createScene());
  engine::AudioEngine* audio = engine::AudioEngine::getInstance();
  audio->setRenderObserver(observe, nullptr);
  if (!audio->openDeviceBackend(kBuffer)) {
    state.SkipWithError("no SDL disk audio device");
    return;
  }
  const float stringY = 640.0f - (743.0f - xianY[15]) * 2.0f;  // board not scrolled; view pixels = design

  std::atomic<bool> windowed{false};
  std::thread loop([&windowed] {
    // With a real display the loop waits in SDL's event wait (a hidden window receives the wake-ups).
    SDL_Window* window = nullptr;
    if (std::getenv("DISPLAY") && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
      window = SDL_CreateWindow("bench", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    windowed = window != nullptr;
    desktop::FrameLoopSettings settings;
    settings.events = true;
    settings.perFrame = [] {
      if (probe.silenceAsked.exchange(false)) engine::AudioEngine::getInstance()->stopAllEffects();
    };
    desktop::runFrameLoop(settings);
    if (window) SDL_DestroyWindow(window);
  });

  std::vector<double> latencies;
  for (auto _ : state) {
    probe.silenceAsked = true;
    waitFor([] { return probe.silentBuffers.load() >= 4; });
    probe.heardAt = 0;
    probe.armed = true;
    const Clock::time_point pushed = Clock::now();
    SDL_Event down = mouseButton(SDL_MOUSEBUTTONDOWN, 800, static_cast<int>(stringY));
    SDL_Event up = mouseButton(SDL_MOUSEBUTTONUP, 800, static_cast<int>(stringY));
    SDL_PushEvent(&down);
    SDL_PushEvent(&up);
    waitFor([] { return probe.heardAt.load() != 0; });
    const long long heard = probe.heardAt.load();
    if (heard == 0) {
      state.SkipWithError("the click was not heard within 2 s");
      break;
    }
    const double seconds = std::chrono::duration<double>(Clock::time_point(Clock::duration(heard)) - pushed).count();
    latencies.push_back(seconds);
    state.SetIterationTime(seconds);
  }
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  loop.join();
  audio->shutdown();
  audio->setRenderObserver(nullptr, nullptr);
  SDL_Quit();

  if (latencies.empty()) return;
  std::sort(latencies.begin(), latencies.end());
  state.counters["median_ms"] = 1e3 * latencies[latencies.size() / 2];
  state.counters["p99_ms"] = 1e3 * latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
  state.counters["buffer_ms"] = 1e3 * kBuffer / 48000.0;
  state.counters["event_wait"] = windowed ? 1 : 0;  // 1: SDL's real wait, 0: SDL's 1 ms polling
}
BENCHMARK(BM_ClickToFirstSample)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
