// The tuner's cost on the main thread: one reading (a hop of 10.7 ms of sound) of a ringing string,
// low, middle and high, with its windows grown to their longest.
#include <benchmark/benchmark.h>

#include <vector>

#include "PluckedTone.h"
#include "tuner/PitchTracker.h"

namespace {

void BM_TunerReading(benchmark::State& state) {
  constexpr int kRate = 48000;
  PluckedTone tone;
  tone.hz = static_cast<double>(state.range(0));
  tone.seconds = 4;
  tone.decaySeconds = 30;  // keeps sounding: every hop is read
  const std::vector<float> x = pluckedTone(tone, kRate);
  PitchTracker tracker(kRate);
  size_t at = 0;
  TrackedPitch reading;
  auto feed = [&] {
    if (at + tracker.hop() > x.size()) at = static_cast<size_t>(kRate);  // past the attack, around again
    tracker.push(x.data() + at, tracker.hop());
    at += tracker.hop();
  };
  for (int i = 0; i < 60; ++i) {
    feed();
    while (tracker.next(&reading)) {
    }
  }
  for (auto _ : state) {
    feed();
    while (tracker.next(&reading)) benchmark::DoNotOptimize(reading.hz);
  }
  state.counters["readings/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_TunerReading)->Arg(73)->Arg(294)->Arg(1175)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
