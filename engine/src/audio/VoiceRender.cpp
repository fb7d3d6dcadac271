// Windowed-sinc interpolation of samples and of the music ring at a fixed step per voice.
// Coefficients are interpolated linearly between the kernel's tabled phases.
#include "audio/VoiceRender.h"

#include <cstring>

#include "audio/MusicStream.h"
#include "audio/Sample.h"
#include "audio/SincBank.h"

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define GZ_AUDIO_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define GZ_AUDIO_CLONES
#endif

namespace engine {
namespace audio {
namespace {

constexpr int kFracBits = 32;
constexpr int kPhaseBits = 8;  // SincKernel::kPhases == 256
static_assert(SincKernel::kPhases == (1 << kPhaseBits), "phase bits match the kernel");
constexpr float kSubPhaseScale = 1.0f / static_cast<float>(1u << (kFracBits - kPhaseBits));

__attribute__((always_inline)) inline float dot(const float* x, const Float8* coef, const Float8* delta, float sub,
                                                int blocks) {
  Float8 acc{};
  const Float8 s = Float8{} + sub;
  for (int b = 0; b < blocks; ++b) {
    // unaligned loads throughout: the allocator does not promise 32-byte alignment everywhere
    Float8 v, c, d;
    std::memcpy(&v, x + 8 * b, sizeof v);
    std::memcpy(&c, coef + b, sizeof c);
    std::memcpy(&d, delta + b, sizeof d);
    acc += v * (c + s * d);
  }
  return ((acc[0] + acc[4]) + (acc[1] + acc[5])) + ((acc[2] + acc[6]) + (acc[3] + acc[7]));
}

// Input frames [first, first + taps) of one channel: in place when inside the sample, else copied
// into scratch with zeros outside it (one-shots, and before a loop's first pass) or wrapped (loops).
__attribute__((always_inline)) inline const float* sampleWindow(const float* data, long long frames, long long first,
                                                                int taps, bool loop, bool wrapped, float* scratch) {
  if (first >= 0 && first + taps <= frames) return data + first;
  for (int j = 0; j < taps; ++j) {
    long long i = first + j;
    if (loop && (i >= frames || (i < 0 && wrapped))) {
      i %= frames;
      if (i < 0) i += frames;
    }
    scratch[j] = (i >= 0 && i < frames) ? data[i] : 0.0f;
  }
  return scratch;
}

// Same over the music ring; indices before 0 and from the stream's end on read as silence.
__attribute__((always_inline)) inline const float* ringWindow(const float* ring, long long first, int taps,
                                                              long long end, float* scratch) {
  constexpr long long mask = MusicStream::kRingFrames - 1;
  const long long start = first & mask;
  if (first >= 0 && (end < 0 || first + taps <= end) && start + taps <= MusicStream::kRingFrames) return ring + start;
  for (int j = 0; j < taps; ++j) {
    const long long i = first + j;
    scratch[j] = (i < 0 || (end >= 0 && i >= end)) ? 0.0f : ring[i & mask];
  }
  return scratch;
}

}  // namespace

GZ_AUDIO_CLONES
bool renderVoice(Mixer::Voice& voice, float* left, float* right, int frames, float (*scratch)[256]) {
  const Sample& sample = *voice.sample;
  const SincKernel& kernel = *voice.kernel;
  const int taps = kernel.taps, blocks = kernel.blocks;
  const long long length = sample.frames;
  const uint64_t loopLength = static_cast<uint64_t>(length) << kFracBits;
  const bool stereo = sample.channels == 2;
  for (int n = 0; n < frames; ++n) {
    if (voice.loop && voice.position >= loopLength) {
      voice.position %= loopLength;
      voice.wrapped = true;
    }
    const long long whole = static_cast<long long>(voice.position >> kFracBits);
    const long long first = whole - taps / 2 + 1;
    if (!voice.loop && first >= length) return true;
    const uint32_t frac = static_cast<uint32_t>(voice.position);
    const Float8* coef = kernel.row(static_cast<int>(frac >> (kFracBits - kPhaseBits)));
    const float sub = static_cast<float>(frac & ((1u << (kFracBits - kPhaseBits)) - 1)) * kSubPhaseScale;
    const float gain = voice.fade;
    const float* x0 = sampleWindow(sample.data[0].data(), length, first, taps, voice.loop, voice.wrapped, scratch[0]);
    const float s0 = dot(x0, coef, coef + blocks, sub, blocks) * gain;
    if (stereo) {
      const float* x1 = sampleWindow(sample.data[1].data(), length, first, taps, voice.loop, voice.wrapped, scratch[1]);
      left[n] += s0 * voice.gainLeft;
      right[n] += dot(x1, coef, coef + blocks, sub, blocks) * gain * voice.gainRight;
    } else {
      left[n] += s0 * voice.gainLeft;
      right[n] += s0 * voice.gainRight;
    }
    voice.position += voice.step;
    if (voice.fadeStep > 0.0f) {
      voice.fade -= voice.fadeStep;
      if (voice.fade <= 0.0f) return true;
    }
  }
  return false;
}

GZ_AUDIO_CLONES
bool renderMusic(Mixer::Music& music, float* left, float* right, int frames, float (*scratch)[256]) {
  MusicStream& stream = *music.stream;
  const SincKernel& kernel = *music.kernel;
  const int taps = kernel.taps, blocks = kernel.blocks;
  const long long written = stream.framesWritten();
  const long long end = stream.endFrame();
  const bool stereo = stream.channels() == 2;
  bool ended = false;
  for (int n = 0; n < frames; ++n) {
    const long long whole = static_cast<long long>(music.position >> kFracBits);
    const long long first = whole - taps / 2 + 1;
    if (end >= 0 && first >= end) {
      ended = true;
      break;
    }
    if (end < 0 && first + taps > written) break;  // decoder behind: wait rather than read stale frames
    const uint32_t frac = static_cast<uint32_t>(music.position);
    const Float8* coef = kernel.row(static_cast<int>(frac >> (kFracBits - kPhaseBits)));
    const float sub = static_cast<float>(frac & ((1u << (kFracBits - kPhaseBits)) - 1)) * kSubPhaseScale;
    const float* x0 = ringWindow(stream.ring(0), first, taps, end, scratch[0]);
    const float s0 = dot(x0, coef, coef + blocks, sub, blocks) * music.fade;
    left[n] += s0;
    right[n] += stereo ? dot(ringWindow(stream.ring(1), first, taps, end, scratch[1]), coef, coef + blocks, sub, blocks) *
                             music.fade
                       : s0;
    music.position += music.step;
    if (music.fadeStep > 0.0f) {
      music.fade -= music.fadeStep;
      if (music.fade <= 0.0f) {
        ended = true;
        break;
      }
    }
  }
  const long long oldest = static_cast<long long>(music.position >> kFracBits) - taps;
  if (oldest > 0) stream.releaseBefore(oldest);
  return ended;
}

}  // namespace audio
}  // namespace engine
