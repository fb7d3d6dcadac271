// Touch to sound: an SDL mouse click pushed into the desktop frame loop, through the input pump, the
// instrument scene and the mixer, to the pluck's attack in what the device callback writes (SDL disk
// driver, 256-frame buffers): the first millisecond within 20 dB of the pluck's peak, timed from the
// start of its buffer. Reports the median and 99th percentile, and the same to the first non-zero sample;
// run it under a display (xvfb-run) for SDL's real event wait, without one SDL waits by polling every ms.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "FrameLoop.h"
#include "app/AppDelegate.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/testing/AttackTime.h"
#include "engine/testing/Harness.h"
#include "zither/ZitherScene_iPhone.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBuffer = 256;

constexpr int kCaptureBuffers = 48;  // 256 ms after the click: past the pluck's peak

// Written by the audio thread's render observer, read by the benchmark thread.
struct Probe {
  std::atomic<bool> armed{false};            // capturing from the next buffer on
  std::atomic<int> captured{0};              // buffers captured since arming (kCaptureBuffers: done)
  std::atomic<int> silentBuffers{0};         // consecutive all-zero buffers
  std::atomic<bool> silenceAsked{false};     // the loop thread stops every effect at its next frame
  long long bufferAt[kCaptureBuffers] = {};  // steady-clock ticks at the start of each captured buffer
  std::vector<float> mono = std::vector<float>(kCaptureBuffers * kBuffer);  // left + right
};
Probe probe;

void observe(const float* out, int frames, void*) {
  const long long now = Clock::now().time_since_epoch().count();
  bool loud = false;
  for (int n = 0; n < 2 * frames && !loud; ++n) loud = out[n] != 0.0f;
  probe.silentBuffers.store(loud ? 0 : probe.silentBuffers.load() + 1);
  const int b = probe.captured.load();
  if (!probe.armed.load() || b >= kCaptureBuffers || frames != kBuffer) return;
  probe.bufferAt[b] = now;
  for (int n = 0; n < frames; ++n) probe.mono[static_cast<size_t>(b * kBuffer + n)] = out[2 * n] + out[2 * n + 1];
  probe.captured.store(b + 1);
}

// Seconds from `pushed` to captured frame `frame`, timed from the start of its buffer.
double secondsTo(long long frame, Clock::time_point pushed) {
  const long long buffer = frame / kBuffer;
  const Clock::time_point at(Clock::duration(probe.bufferAt[buffer]));
  return std::chrono::duration<double>(at - pushed).count() + static_cast<double>(frame % kBuffer) / 48000.0;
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

void BM_ClickToAttack(benchmark::State& state) {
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

  std::vector<double> latencies, firstSamples;
  for (auto _ : state) {
    probe.silenceAsked = true;
    waitFor([] { return probe.silentBuffers.load() >= 4; });
    probe.captured = 0;
    probe.armed = true;
    const Clock::time_point pushed = Clock::now();
    SDL_Event down = mouseButton(SDL_MOUSEBUTTONDOWN, 800, static_cast<int>(stringY));
    SDL_Event up = mouseButton(SDL_MOUSEBUTTONUP, 800, static_cast<int>(stringY));
    SDL_PushEvent(&down);
    SDL_PushEvent(&up);
    waitFor([] { return probe.captured.load() >= kCaptureBuffers; });
    probe.armed = false;
    const long long attack = engine::testing::attackFrame(probe.mono, 48000);
    const auto first = std::find_if(probe.mono.begin(), probe.mono.end(), [](float v) { return v != 0.0f; });
    if (probe.captured.load() < kCaptureBuffers || attack < 0) {
      state.SkipWithError("the click was not heard within 2 s");
      break;
    }
    const double seconds = secondsTo(attack, pushed);
    latencies.push_back(seconds);
    firstSamples.push_back(secondsTo(first - probe.mono.begin(), pushed));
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
  auto percentile = [](std::vector<double> x, int p) {
    std::sort(x.begin(), x.end());
    return 1e3 * x[std::min(x.size() - 1, x.size() * p / 100)];
  };
  state.counters["median_ms"] = percentile(latencies, 50);
  state.counters["p99_ms"] = percentile(latencies, 99);
  state.counters["first_sample_median_ms"] = percentile(firstSamples, 50);
  state.counters["buffer_ms"] = 1e3 * kBuffer / 48000.0;
  state.counters["event_wait"] = windowed ? 1 : 0;  // 1: SDL's real wait, 0: SDL's 1 ms polling
}
BENCHMARK(BM_ClickToAttack)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
