// Recording the mix: what the tap adds to one 256-frame device buffer on the audio thread, and how
// much faster than real time the writer thread turns tapped frames into a 16-bit WAV on disk.
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "MixRecorder.h"
#include "TapWriter.h"
#include "engine/AudioEngine.h"
#include "engine/AudioTap.h"
#include "engine/Log.h"
#include "engine/testing/TempDir.h"

namespace {

constexpr int kRate = 48000;
constexpr int kBuffer = 256;

// Removed with the files below when the run ends.
const engine::testing::TempDir& benchDir() {
  static const engine::testing::TempDir dir("gz-record-bench");
  return dir;
}

// A 2-second 300 Hz tone, so the voices below have something to resample.
std::string toneFile() {
  static const std::string path = [] {
    const std::string p = benchDir().file("tone.wav");
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(p.c_str(), SFM_WRITE, &info);
    std::vector<float> tone(2 * 44100);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.3f * std::sin(2.0 * 3.14159265 * 300.0 * i / 44100);
    sf_writef_float(file, tone.data(), static_cast<sf_count_t>(tone.size()));
    sf_close(file);
    engine::setLogSink([](const std::string&, const std::string&) {}, false);
    return p;
  }();
  return path;
}

// One device buffer mixed from 8 pitched voices, without (0) and with (1) the recording tap. The
// tap is emptied, untimed, whenever it could not take the next buffer whole.
void BM_MixBufferWithTap(benchmark::State& state) {
  engine::AudioEngine* audio = engine::AudioEngine::getInstance();
  audio->useOfflineBackend(kRate);
  for (int i = 0; i < 8; ++i) audio->playEffect(toneFile(), true, 1.0f + i / 7.0f, (i % 5 - 2) / 2.0f, 0.1f);
  engine::AudioTap tap(host::MixRecorder::kRingFrames);
  std::vector<float> drain(2 * tap.capacityFrames());
  if (state.range(0) == 1) audio->attachOutputTap(&tap);
  std::vector<float> buffer(2 * kBuffer);
  for (auto _ : state) {
    audio->renderOffline(buffer.data(), kBuffer);
    benchmark::DoNotOptimize(buffer.data());
    if (tap.capacityFrames() - tap.availableFrames() < kBuffer) {
      state.PauseTiming();
      tap.pop(drain.data(), tap.capacityFrames());
      state.ResumeTiming();
    }
  }
  audio->detachOutputTap();
  audio->shutdown();
  state.counters["dropped"] = static_cast<double>(tap.droppedFrames());
}
BENCHMARK(BM_MixBufferWithTap)->Arg(0)->Arg(1)->ArgName("tap")->Unit(benchmark::kNanosecond);

// The tap's push alone for one 256-frame buffer (the copy the audio thread makes).
void BM_TapPush256(benchmark::State& state) {
  engine::AudioTap tap(host::MixRecorder::kRingFrames);
  std::vector<float> drain(2 * tap.capacityFrames());
  std::vector<float> buffer(2 * kBuffer, 0.25f);
  for (auto _ : state) {
    tap.push(buffer.data(), kBuffer);
    if (tap.capacityFrames() - tap.availableFrames() < kBuffer) {
      state.PauseTiming();
      tap.pop(drain.data(), tap.capacityFrames());
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_TapPush256)->Unit(benchmark::kNanosecond);

// Ten minutes of audio through the tap and the writer to a file, the producer pushing 256-frame
// buffers as fast as the ring takes them: realtime_x is the writer's margin over 48 kHz.
void BM_TapWriterThroughput(benchmark::State& state) {
  constexpr long long kFrames = 600LL * kRate;
  const std::string path = benchDir().file("out.wav");
  for (auto _ : state) {
    engine::AudioTap tap(host::MixRecorder::kRingFrames);
    host::TapWriter writer;
    if (!writer.open(path, kRate, &tap)) {
      state.SkipWithError("cannot open the file");
      return;
    }
    std::vector<float> buffer(2 * kBuffer, 0.25f);
    for (long long n = 0; n < kFrames; n += kBuffer) {
      while (tap.capacityFrames() - tap.availableFrames() < kBuffer) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      tap.push(buffer.data(), kBuffer);
    }
    writer.finish();
    state.counters["dropped"] = static_cast<double>(tap.droppedFrames());
  }
  state.counters["realtime_x"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 600.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TapWriterThroughput)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
