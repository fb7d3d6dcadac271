// Cost of one multi-touch move event with five fingers on the instrument, dispatched as the platform
// does and run through every recogniser: rubbing (tremolos held, marks shown) and sweeping (glissandi).
#include <benchmark/benchmark.h>

#include <vector>

#include "app/AppDelegate.h"
#include "engine/AudioEngine.h"
#include "engine/Scene.h"
#include "engine/testing/Harness.h"
#include "zither/ZitherScene_iPhone.h"

namespace {

constexpr int kFingers = 5;
constexpr float kRightX = 800;

float viewYOf(int i) { return 640.0f - (743.0f - xianY[i]) * 2.0f; }  // board not scrolled

struct Stage {
  engine::testing::Harness harness{GZ_RESOURCES_DIR, AppDelegate::resourceSearchPaths()};
  Stage() {
    engine::AudioEngine::getInstance()->useNullBackend();
    harness.runScene(ZitherScene_iPhone::createScene());
  }
  // One frame of 1/60 s after each move event, as on the device, outside the timing: marks,
  // labels and vibrations live and end as they would in play.
  void frame(benchmark::State& state) {
    state.PauseTiming();
    harness.step(1.0f / 60);
    engine::AudioEngine::getInstance()->clearCallRecord();
    harness.clearLog();
    state.ResumeTiming();
  }
};

std::vector<engine::TouchPoint> fingersAt(int firstString, float dx, float stringStep) {
  std::vector<engine::TouchPoint> points;
  for (int f = 0; f < kFingers; ++f) {
    const int xian = firstString + static_cast<int>(f * stringStep);
    points.push_back({f, {kRightX + 60 * f + dx, viewYOf(xian)}});
  }
  return points;
}

// Five fingers rubbing five strings: every move keeps five tremolos and adds five marks.
void BM_FiveFingerRubMove(benchmark::State& state) {
  Stage stage;
  stage.harness.touchesBegan(fingersAt(12, 0, 2));
  long moves = 0;
  for (auto _ : state) {
    stage.harness.touchesMoved(fingersAt(12, (moves & 1) ? 8.0f : 0.0f, 2));
    ++moves;
    stage.frame(state);
  }
  state.SetItemsProcessed(moves);
}
BENCHMARK(BM_FiveFingerRubMove);

// Five fingers sweeping up and down one string each way: every move plucks five strings.
void BM_FiveFingerGlissandoMove(benchmark::State& state) {
  Stage stage;
  stage.harness.touchesBegan(fingersAt(12, 0, 1));
  long moves = 0;
  for (auto _ : state) {
    stage.harness.touchesMoved(fingersAt((moves & 1) ? 12 : 13, 0, 1));
    ++moves;
    stage.frame(state);
  }
  state.SetItemsProcessed(moves);
}
BENCHMARK(BM_FiveFingerGlissandoMove);

// Five fingers resting and pressing without crossing strings: the recognisers alone.
void BM_FiveFingerStillMove(benchmark::State& state) {
  Stage stage;
  std::vector<engine::TouchPoint> points = fingersAt(12, 0, 2);
  points[4].position = {(xianGeometry[19].left + xianGeometry[19].bridge + 88), viewYOf(19)};  // a press
  stage.harness.touchesBegan(points);
  long moves = 0;
  for (auto _ : state) {
    for (auto& p : points) p.position.x += (moves & 1) ? -1.0f : 1.0f;
    stage.harness.touchesMoved(points);
    ++moves;
    stage.frame(state);
  }
  state.SetItemsProcessed(moves);
}
BENCHMARK(BM_FiveFingerStillMove);

}  // namespace

BENCHMARK_MAIN();
