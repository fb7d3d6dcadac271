// Cost of the pluck path: the three hit-tests per call over points spread across the window, and
// one startXianActionWithIndex per pluck with the audio engine's null or offline back end.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/AppDelegate.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/testing/Harness.h"
#include "zither/ZitherScene_iPhone.h"

namespace {

// A running instrument scene on the generated resources; the log goes to the harness only.
struct Instrument {
  Instrument() : harness(GZ_RESOURCES_DIR, AppDelegate::resourceSearchPaths()) {
    engine::Scene* scene = ZitherScene_iPhone::createScene();
    harness.runScene(scene);
    for (engine::Node* child : scene->getChildren()) {
      if (auto* layer = dynamic_cast<ZitherScene_iPhone*>(child)) zither = layer;
    }
  }
  engine::testing::Harness harness;
  ZitherScene_iPhone* zither = nullptr;
};

// A grid of view points over the whole window (on strings, bridges, gaps and beside the strings).
std::vector<engine::Vec2> gridPoints() {
  std::vector<engine::Vec2> points;
  for (float y = 0; y <= 640; y += 13) {
    for (float x = 0; x <= 1136; x += 29) points.emplace_back(x, y);
  }
  return points;
}

template <int (ZitherScene_iPhone::*HitTest)(const engine::Vec2&) const>
void BM_HitTest(benchmark::State& state) {
  Instrument instrument;
  const std::vector<engine::Vec2> points = gridPoints();
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize((instrument.zither->*HitTest)(points[next]));
    next = next + 1 == points.size() ? 0 : next + 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_TEMPLATE(BM_HitTest, &ZitherScene_iPhone::whichXianToTap)->Name("whichXianToTap");
BENCHMARK_TEMPLATE(BM_HitTest, &ZitherScene_iPhone::whichXianIsOn)->Name("whichXianIsOn");
BENCHMARK_TEMPLATE(BM_HitTest, &ZitherScene_iPhone::whichXianContainPoint)->Name("whichXianContainPoint");

// One pluck: vibration action, label picture and its actions, the log line, playEffect. Frames are
// stepped outside the timing every 64 plucks so labels and voices do not pile up.
void BM_Pluck(benchmark::State& state) {
  Instrument instrument;
  engine::AudioEngine* audio = engine::AudioEngine::getInstance();
  if (state.range(0) == 1) {
    audio->useOfflineBackend(48000);
  } else {
    audio->useNullBackend();
  }
  std::vector<float> buffer(2 * 256);
  int i = 0;
  int plucks = 0;
  for (auto _ : state) {
    instrument.zither->startXianActionWithIndex(i);
    i = i == 20 ? 0 : i + 1;
    if (++plucks % 64 == 0) {
      state.PauseTiming();
      instrument.harness.step(0.6f, 1);
      audio->clearCallRecord();
      if (state.range(0) == 1) audio->renderOffline(buffer.data(), 256);
      instrument.harness.clearLog();
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
  audio->useNullBackend();
}
BENCHMARK(BM_Pluck)->Name("startXianActionWithIndex/null")->Arg(0);
BENCHMARK(BM_Pluck)->Name("startXianActionWithIndex/offline")->Arg(1);

}  // namespace

BENCHMARK_MAIN();
