// Benchmarks of the audio engine: 64 pitched voices per 256-frame buffer, the time from playEffect
// to the first sounding sample in the device callback, and our resampler beside libsoxr.
#include <benchmark/benchmark.h>

#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/AudioEngine.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/testing/SineFit.h"
#include "engine/testing/TempDir.h"
#ifdef GZ_HAVE_SOXR
#include <soxr.h>
#endif

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 48000;
constexpr double kShift = 1.12246;

std::vector<float> sine(int rate, double hz, long long frames, double amplitude) {
  std::vector<float> x(static_cast<size_t>(frames));
  for (long long i = 0; i < frames; ++i) x[i] = static_cast<float>(amplitude * std::sin(2.0 * kPi * hz * i / rate));
  return x;
}

// A mono tone file of amplitude 0.5 in `dir`.
void writeToneIn(const std::string& dir, const std::string& name, int rate, double hz, double seconds) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* f = sf_open((dir + "/" + name).c_str(), SFM_WRITE, &info);
  const auto x = sine(rate, hz, static_cast<long long>(seconds * rate), 0.5);
  sf_writef_float(f, x.data(), static_cast<sf_count_t>(x.size()));
  sf_close(f);
}

// Resource root with the benchmark's tones, made once.
const std::string& resourceDir() {
  static const engine::testing::TempDir dir("gz-audio-bench");  // removed when the run ends
  static const bool made = [] {
    engine::FileUtils::getInstance()->setResourceRoot(dir.path());
    writeToneIn(dir.path(), "pluck44.wav", 44100, 293.66, 3.0);
    writeToneIn(dir.path(), "tone48.wav", kRate, 1000.0, 2.0);  // decoded at first use
    engine::setLogSink([](const std::string&, const std::string&) {}, false);
    return true;
  }();
  (void)made;
  return dir.path();
}

void writeTone(const std::string& name, int rate, double hz, double seconds) {
  writeToneIn(resourceDir(), name, rate, hz, seconds);
}

using engine::testing::sineSnrDb;

// 64 looping voices at factors spread over 1.0 .. 2.0, 44.1 kHz samples mixed to 48 kHz.
void BM_Mix64PitchedVoices(benchmark::State& state) {
  resourceDir();
  engine::AudioEngine* audio = engine::AudioEngine::getInstance();
  audio->useOfflineBackend(kRate);
  const bool spread = state.range(0) == 0;  // 0: factors 1.0 .. 2.0; 1: every voice at 1.5
  for (int i = 0; i < 64; ++i) {
    audio->playEffect("pluck44.wav", true, spread ? 1.0f + i / 63.0f : 1.5f, (i % 9 - 4) / 4.0f, 0.05f);
  }
  std::vector<float> buffer(2 * 256);
  for (auto _ : state) {
    audio->renderOffline(buffer.data(), 256);
    benchmark::DoNotOptimize(buffer.data());
  }
  const double bufferSeconds = 256.0 / kRate;
  const double n = static_cast<double>(state.iterations());
  state.counters["buffer_us"] = benchmark::Counter(n * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["realtime_x"] = benchmark::Counter(n * bufferSeconds, benchmark::Counter::kIsRate);
  state.counters["core_pct"] =
      benchmark::Counter(n * bufferSeconds / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  audio->shutdown();
}
// With --benchmark_repetitions the "min" row is the least disturbed by other load on the machine.
BENCHMARK(BM_Mix64PitchedVoices)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("same_factor")
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });

struct FirstSound {
  std::atomic<bool> armed{false};
  std::atomic<long long> at{0};  // steady_clock nanoseconds of the first non-zero buffer after arming
};

void observe(const float* out, int frames, void* user) {
  auto* probe = static_cast<FirstSound*>(user);
  if (!probe->armed.load(std::memory_order_acquire)) return;
  for (int i = 0; i < 2 * frames; ++i) {
    if (out[i] != 0.0f) {
      probe->at.store(std::chrono::steady_clock::now().time_since_epoch().count(), std::memory_order_release);
      probe->armed.store(false, std::memory_order_release);
      return;
    }
  }
}

// playEffect on this thread -> first non-zero sample mixed in the device callback (SDL disk driver
// unless SDL_AUDIODRIVER says otherwise; it paces callbacks like a device of the same buffer).
void BM_PlayToFirstSoundLatency(benchmark::State& state) {
  resourceDir();
  if (!std::getenv("SDL_AUDIODRIVER")) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  }
  engine::AudioEngine* audio = engine::AudioEngine::getInstance();
  static FirstSound probe;
  audio->setRenderObserver(observe, &probe);
  if (!audio->openDeviceBackend(256)) {
    state.SkipWithError("no audio device");
    return;
  }
  double worst = 0.0, total = 0.0;
  long count = 0;
  for (auto _ : state) {
    probe.at = 0;
    probe.armed = true;
    const auto start = std::chrono::steady_clock::now();
    const int id = audio->playEffect("tone48.wav", true, 1.0f, 0.0f, 0.5f);
    while (probe.at.load(std::memory_order_acquire) == 0) std::this_thread::yield();
    const double seconds = (probe.at.load() - start.time_since_epoch().count()) * 1e-9;
    state.SetIterationTime(seconds);
    worst = std::max(worst, seconds);
    total += seconds;
    ++count;
    audio->stopEffect(id);
    // random phase against the device clock for the next start
    std::this_thread::sleep_for(std::chrono::microseconds(7000 + 1300 * (count % 7)));
  }
  state.counters["mean_ms"] = 1e3 * total / std::max(1L, count);
  state.counters["max_ms"] = 1e3 * worst;
  state.counters["buffer_ms"] = 1e3 * 256.0 / kRate;
  audio->shutdown();
  audio->setRenderObserver(nullptr, nullptr);
}
BENCHMARK(BM_PlayToFirstSoundLatency)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

// Our resampler: one voice of a tone (1 kHz unless the argument says otherwise) at factor 1.12246;
// SNR of the one-shot as played (from its ready-made PCM) and frames per second of a looping voice.
void BM_OurResamplerOneVoice(benchmark::State& state) {
  resourceDir();
  const double hz = static_cast<double>(state.range(0));
  const std::string file = "tone48_" + std::to_string(state.range(0)) + ".wav";
  writeTone(file, kRate, hz, 2.0);
  engine::AudioEngine* audio = engine::AudioEngine::getInstance();
  audio->useOfflineBackend(kRate);
  std::vector<float> out(2 * kRate);
  audio->prepareEffect(file, static_cast<float>(kShift));  // the one-shot plays from ready-made PCM
  audio->waitForResampling();
  audio->playEffect(file, false, static_cast<float>(kShift), -1.0f, 1.0f);
  audio->renderOffline(out.data(), kRate);
  std::vector<float> left(kRate);
  for (int i = 0; i < kRate; ++i) left[i] = out[2 * i];
  // the fit uses the factor as the engine receives it (a float), so rounding of 1.12246 is not counted as noise
  const double snr = sineSnrDb(left, kRate, hz * static_cast<float>(kShift), kRate / 10, kRate * 9 / 10);
  audio->stopAllEffects();
  std::vector<float> buffer(2 * 256);
  audio->playEffect(file, true, static_cast<float>(kShift), 0.0f, 1.0f);
  for (auto _ : state) {
    audio->renderOffline(buffer.data(), 256);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetItemsProcessed(state.iterations() * 256);
  state.counters["snr_db"] = snr;
  audio->shutdown();
}
BENCHMARK(BM_OurResamplerOneVoice)->Arg(1000)->Arg(5000)->Arg(10000)->Arg(15000)->ArgName("hz");

// What is left of a tone shifted above the device's Nyquist frequency (level relative to the tone,
// dB), and the cost of one voice at that factor. Arguments: tone Hz in a 48 kHz file, factor x 100.
void BM_OurResamplerAliasing(benchmark::State& state) {
  resourceDir();
  const double hz = static_cast<double>(state.range(0));
  const float pitch = static_cast<float>(state.range(1)) / 100.0f;
  const std::string file = "alias_" + std::to_string(state.range(0)) + "_" + std::to_string(state.range(1)) + ".wav";
  writeTone(file, kRate, hz, 0.5 * pitch);
  engine::AudioEngine* audio = engine::AudioEngine::getInstance();
  audio->useOfflineBackend(kRate);
  const int frames = kRate * 4 / 10;
  std::vector<float> out(2 * frames);
  audio->prepareEffect(file, pitch);  // the one-shot plays from ready-made PCM
  audio->waitForResampling();
  audio->playEffect(file, false, pitch, -1.0f, 1.0f);
  audio->renderOffline(out.data(), frames);
  double sum = 0.0;
  const int begin = kRate / 20, end = kRate * 35 / 100;
  for (int i = begin; i < end; ++i) sum += static_cast<double>(out[2 * i]) * out[2 * i];
  const double level = 20.0 * std::log10(std::sqrt(sum / (end - begin)) / (0.5 / std::sqrt(2.0)) + 1e-30);
  audio->stopAllEffects();
  std::vector<float> buffer(2 * 256);
  audio->playEffect(file, true, pitch, 0.0f, 1.0f);
  for (auto _ : state) {
    audio->renderOffline(buffer.data(), 256);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetItemsProcessed(state.iterations() * 256);
  state.counters["alias_db"] = level;
  audio->shutdown();
}
BENCHMARK(BM_OurResamplerAliasing)
    ->Args({20000, 150})
    ->Args({15000, 200})
    ->Args({8000, 400})
    ->ArgNames({"hz", "factor_x100"});

#ifdef GZ_HAVE_SOXR
// libsoxr at the same ratio (input frames per output frame = 1.12246), streaming in 256-frame outputs.
void BM_SoxrResamplerOneVoice(benchmark::State& state) {
  const auto recipe = static_cast<unsigned long>(state.range(0));
  const double hz = static_cast<double>(state.range(1));
  const auto in = sine(kRate, hz, 3 * kRate, 0.5);
  soxr_quality_spec_t quality = soxr_quality_spec(recipe, 0);
  soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  soxr_error_t error = nullptr;
  // one-shot quality run
  std::vector<float> out(kRate * 2);
  size_t used = 0, made = 0;
  soxr_t s = soxr_create(kShift, 1.0, 1, &error, &io, &quality, nullptr);
  soxr_process(s, in.data(), in.size(), &used, out.data(), kRate, &made);
  soxr_delete(s);
  std::vector<float> got(out.begin(), out.begin() + static_cast<long>(made));
  const double snr = sineSnrDb(got, kRate, hz * kShift, made / 5, made * 9 / 10);

  s = soxr_create(kShift, 1.0, 1, &error, &io, &quality, nullptr);
  size_t pos = 0;
  std::vector<float> buffer(256);
  for (auto _ : state) {
    size_t need = static_cast<size_t>(256 * kShift) + 1;
    if (pos + need > in.size()) pos = 0;
    size_t consumed = 0, produced = 0;
    soxr_process(s, in.data() + pos, need, &consumed, buffer.data(), 256, &produced);
    pos += consumed;
    benchmark::DoNotOptimize(buffer.data());
  }
  soxr_delete(s);
  state.SetItemsProcessed(state.iterations() * 256);
  state.counters["snr_db"] = snr;
}
BENCHMARK(BM_SoxrResamplerOneVoice)->ArgsProduct({{SOXR_HQ, SOXR_VHQ}, {1000, 10000}})->ArgNames({"recipe", "hz"});
#endif

}  // namespace

BENCHMARK_MAIN();
