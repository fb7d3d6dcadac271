// OpenAL Soft (Debian's libopenal) as a peer on the instrument's workload: its loopback device mixes
// 64 sources of the bank's plucks, each at one of the 42 factors of the current key (or a new random
// factor 1 .. 2), 256 frames to 48 kHz stereo float, with each of its resamplers. Cost per buffer.
#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "app/AppShared.h"
#include "zither/ZitherTuning.h"

namespace {

constexpr int kRate = 48000;
constexpr int kSources = 64;
constexpr int kKey = 1;

ALuint loadPluck(int string) {
  const std::string path = std::string(GZ_RESOURCES_DIR) + "/Audio_Res/Sound/" + pluckFileName(0, string);
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return 0;
  std::vector<float> all(static_cast<size_t>(info.frames) * info.channels);
  const sf_count_t got = sf_readf_float(file, all.data(), info.frames);
  sf_close(file);
  std::vector<float> mono(static_cast<size_t>(got));
  for (sf_count_t i = 0; i < got; ++i) mono[static_cast<size_t>(i)] = all[static_cast<size_t>(i * info.channels)];
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  alBufferData(buffer, AL_FORMAT_MONO_FLOAT32, mono.data(), static_cast<ALsizei>(mono.size() * sizeof(float)),
               info.samplerate);
  return buffer;
}

// Arguments: workload (0 the instrument's 42 factors, 1 a new random factor at every play), resampler
// index in OpenAL's own list (its name is the benchmark's label).
void BM_OpenAlMixPlucks(benchmark::State& state) {
  ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                               ALC_STEREO_SOFT,
                               ALC_FORMAT_TYPE_SOFT,
                               ALC_FLOAT_SOFT,
                               ALC_FREQUENCY,
                               kRate,
                               ALC_MONO_SOURCES,
                               kSources,
                               ALC_HRTF_SOFT,
                               ALC_FALSE,
                               0};
  ALCcontext* context = device ? alcCreateContext(device, attributes) : nullptr;
  if (!context || !alcMakeContextCurrent(context)) {
    state.SkipWithError("no OpenAL loopback device");
    return;
  }
  const ALint resampler = static_cast<ALint>(state.range(1));
  if (resampler >= alGetInteger(AL_NUM_RESAMPLERS_SOFT)) {
    state.SkipWithError("no such resampler");
  } else {
    state.SetLabel(alGetStringiSOFT(AL_RESAMPLER_NAME_SOFT, resampler));
    alDistanceModel(AL_NONE);
    std::vector<ALuint> buffers;
    for (int i = 0; i < kXianCount; ++i) buffers.push_back(loadPluck(i));
    std::vector<std::pair<ALuint, float>> pairs;
    for (int i = 0; i < kXianCount; ++i) {
      pairs.emplace_back(buffers[i], semitoneFactor(keyYinOf(kKey, i)));
      pairs.emplace_back(buffers[i], semitoneFactor(keyAnyinOf(kKey, i)));
    }
    const bool random = state.range(0) != 0;
    std::mt19937 draw(25);
    std::uniform_real_distribution<float> randomFactor(1.0f, 2.0f);
    ALuint sources[kSources];
    alGenSources(kSources, sources);
    size_t next = 0;
    auto start = [&](ALuint source) {
      const auto& p = pairs[next++ % pairs.size()];
      alSourcei(source, AL_BUFFER, static_cast<ALint>(p.first));
      alSourcef(source, AL_PITCH, random ? randomFactor(draw) : p.second);
      alSourcef(source, AL_GAIN, 0.05f);
      alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
      alSource3f(source, AL_POSITION, (static_cast<int>(next % 9) - 4) / 4.0f, 0.0f, -1.0f);
      alSourcei(source, AL_SOURCE_RESAMPLER_SOFT, resampler);
      alSourcePlay(source);
    };
    auto topUp = [&] {  // a source that has ended is started again on the next pair
      for (ALuint source : sources) {
        ALint playing = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &playing);
        if (playing != AL_PLAYING) start(source);
      }
    };
    std::vector<float> out(2 * 256);
    topUp();
    for (int i = 0; i < 400; ++i) alcRenderSamplesSOFT(device, out.data(), 256);
    for (auto _ : state) {
      topUp();
      alcRenderSamplesSOFT(device, out.data(), 256);
      benchmark::DoNotOptimize(out.data());
    }
    state.counters["buffer_us"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    alDeleteSources(kSources, sources);
    alDeleteBuffers(static_cast<ALsizei>(buffers.size()), buffers.data());
  }
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context);
  alcCloseDevice(device);
}
BENCHMARK(BM_OpenAlMixPlucks)
    ->ArgsProduct({{0, 1}, {1, 2, 3, 4}})
    ->ArgNames({"random_factors", "resampler"})
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });

}  // namespace

BENCHMARK_MAIN();
