// The mixer on the instrument's own workload: 64 one-shot plucks of the bank, each at one of the 42
// factors of the current key (21 strings open and pressed), and on the general one (64 voices, each
// at a new random factor 1 .. 2), with the resampled-PCM cache on and off. Reports cost and cache memory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/AppShared.h"
#include "engine/AudioEngine.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "zither/ZitherTuning.h"

namespace {

constexpr int kRate = 48000;
constexpr int kVoices = 64;
constexpr int kKey = 1;  // "D": the samples' own key

using Pair = std::pair<std::string, float>;  // file, factor

std::vector<Pair> instrumentPairs() {
  std::vector<Pair> pairs;
  for (int i = 0; i < kXianCount; ++i) {
    pairs.emplace_back(pluckFileName(0, i), semitoneFactor(keyYinOf(kKey, i)));
    pairs.emplace_back(pluckFileName(0, i), semitoneFactor(keyAnyinOf(kKey, i)));
  }
  return pairs;
}

// Arguments: workload (0 the instrument's, 1 random factors), cache (0 off: every voice resampled).
void BM_MixPlucks(benchmark::State& state) {
  engine::setLogSink([](const std::string&, const std::string&) {}, false);
  engine::FileUtils* files = engine::FileUtils::getInstance();
  files->setResourceRoot(GZ_RESOURCES_DIR);
  files->setSearchPaths({std::string(GZ_RESOURCES_DIR) + "/Audio_Res/Sound"});
  engine::AudioEngine* audio = engine::AudioEngine::getInstance();
  audio->useOfflineBackend(kRate);
  audio->reset();
  const bool cache = state.range(1) != 0;
  audio->setResampledLimitBytes(cache ? size_t{64} << 20 : 0);
  const bool random = state.range(0) != 0;
  const std::vector<Pair> pairs = instrumentPairs();
  std::mt19937 draw(25);
  std::uniform_real_distribution<float> randomFactor(1.0f, 2.0f);
  for (const Pair& p : pairs) audio->preloadEffect(p.first);
  if (cache && !random) {
    for (const Pair& p : pairs) audio->prepareEffect(p.first, p.second);  // as the key's pairs come to be
    audio->waitForResampling();
  }
  size_t next = 0;
  auto topUp = [&] {  // a voice that has ended is replaced by the next pair
    while (audio->getPlayingEffectCount() < kVoices) {
      const Pair& p = pairs[next++ % pairs.size()];
      const float factor = random ? randomFactor(draw) : p.second;
      audio->playEffect(p.first, false, factor, (static_cast<int>(next % 9) - 4) / 4.0f, 0.05f);
    }
  };
  std::vector<float> buffer(2 * 256);
  topUp();
  for (int i = 0; i < 400; ++i) audio->renderOffline(buffer.data(), 256);  // voices at different ages
  for (auto _ : state) {
    topUp();
    audio->renderOffline(buffer.data(), 256);
    benchmark::DoNotOptimize(buffer.data());
  }
  const double bufferSeconds = 256.0 / kRate;
  const double n = static_cast<double>(state.iterations());
  state.counters["buffer_us"] = benchmark::Counter(n * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["core_pct"] =
      benchmark::Counter(n * bufferSeconds / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["cache_mib"] = static_cast<double>(audio->getResampledBytes()) / (1 << 20);
  audio->reset();
  audio->setResampledLimitBytes(size_t{64} << 20);
  audio->shutdown();
}
BENCHMARK(BM_MixPlucks)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"random_factors", "cache"})
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });

}  // namespace

BENCHMARK_MAIN();
