// Renders a fixed number of steady-state 256-frame buffers of the 64-voice mix, for instruction
// counts under callgrind (--toggle-collect=renderMeasuredBuffers) that do not depend on machine load,
// and the wall time per buffer (the figure compared across builds: native, wasm, wasm SIMD).
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/AudioEngine.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/testing/TempDir.h"

namespace {

constexpr int kRate = 48000;
constexpr int kBufferFrames = 256;

bool writeTone(const std::string& path, int rate, double hz, double seconds) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return false;
  std::vector<float> x(static_cast<size_t>(seconds * rate));
  for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * hz * i / rate));
  sf_writef_float(f, x.data(), static_cast<sf_count_t>(x.size()));
  sf_close(f);
  return true;
}

// Kept out of line so callgrind can count exactly these renders.
__attribute__((noinline)) void renderMeasuredBuffers(engine::AudioEngine* audio, float* buffer, int count) {
  for (int i = 0; i < count; ++i) audio->renderOffline(buffer, kBufferFrames);
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 100;
  const engine::testing::TempDir temp("gz-audio-mixcount");
  const std::string dir = temp.path();
  engine::FileUtils* files = engine::FileUtils::getInstance();
  files->setResourceRoot(dir);
  engine::setLogSink([](const std::string&, const std::string&) {}, false);
  if (!writeTone(dir + "/pluck44.wav", 44100, 293.66, 3.0)) {
    std::fprintf(stderr, "cannot write %s/pluck44.wav\n", dir.c_str());
    return 1;
  }
  engine::AudioEngine* audio = engine::AudioEngine::getInstance();
  audio->useOfflineBackend(kRate);
  // the same voices as the mixing benchmark: looping, factors 1.0 .. 2.0, pans across the field
  for (int i = 0; i < 64; ++i) audio->playEffect("pluck44.wav", true, 1.0f + i / 63.0f, (i % 9 - 4) / 4.0f, 0.05f);
  std::vector<float> buffer(2 * kBufferFrames);
  for (int i = 0; i < 20; ++i) audio->renderOffline(buffer.data(), kBufferFrames);  // past every voice's start
  const auto start = std::chrono::steady_clock::now();
  renderMeasuredBuffers(audio, buffer.data(), count);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("rendered %d buffers of %d frames, 64 voices, %.1f us per buffer; peak of the last %.4f\n", count,
              kBufferFrames, seconds * 1e6 / count, [&] {
                float p = 0.0f;
                for (float v : buffer) p = std::fmax(p, std::fabs(v));
                return p;
              }());
  audio->shutdown();
  return 0;
}
