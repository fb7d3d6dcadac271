// Windowed-sinc interpolation of samples and of the music ring at a fixed step per voice.
// Between two tabled phases the outputs of both are blended linearly.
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

typedef float Float4 __attribute__((vector_size(16)));

// Dot products of x with two adjacent phase rows, blended by `sub`; two accumulators per row keep
// the dependency chains short. `blocks` is even (kernels have a multiple of 16 taps).
__attribute__((always_inline)) inline float dot(const float* x, const Float8* row, const Float8* next, float sub,
                                                int blocks) {
  Float8 a0{}, a1{}, b0{}, b1{};
  for (int k = 0; k < blocks; k += 2) {
    // unaligned loads throughout: the allocator does not promise 32-byte alignment everywhere
    Float8 v0, v1, r0, r1, n0, n1;
    std::memcpy(&v0, x + 8 * k, sizeof v0);
    std::memcpy(&v1, x + 8 * k + 8, sizeof v1);
    std::memcpy(&r0, row + k, sizeof r0);
    std::memcpy(&r1, row + k + 1, sizeof r1);
    std::memcpy(&n0, next + k, sizeof n0);
    std::memcpy(&n1, next + k + 1, sizeof n1);
    a0 += v0 * r0;
    a1 += v1 * r1;
    b0 += v0 * n0;
    b1 += v1 * n1;
  }
  const Float8 a = a0 + a1;
  const Float8 d = (b0 + b1) - a;
  const Float8 acc = a + Float8{} + sub * d;
  const Float4 lo = {acc[0], acc[1], acc[2], acc[3]};
  const Float4 hi = {acc[4], acc[5], acc[6], acc[7]};
  const Float4 q = lo + hi;
  return (q[0] + q[2]) + (q[1] + q[3]);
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
bool renderVoice(Mixer::Voice& voice, float* __restrict left, float* __restrict right, int frames,
                 float (*scratch)[256]) {
  // Voice state lives in locals: the mix buffers are floats too, so the compiler would otherwise
  // reload every field after each store.
  const Sample& sample = *voice.sample;
  const SincKernel& kernel = *voice.kernel;
  const int taps = kernel.taps, blocks = kernel.blocks;
  const long long length = sample.frames;
  const uint64_t loopLength = static_cast<uint64_t>(length) << kFracBits;
  const bool stereo = sample.channels == 2, loop = voice.loop;
  const float* data0 = sample.data[0].data();
  const float* data1 = stereo ? sample.data[1].data() : nullptr;
  const float gainLeft = voice.gainLeft, gainRight = voice.gainRight, fadeStep = voice.fadeStep;
  const uint64_t step = voice.step;
  uint64_t position = voice.position;
  float fade = voice.fade;
  bool wrapped = voice.wrapped, ended = false;
  for (int n = 0; n < frames; ++n) {
    if (loop && position >= loopLength) {
      position %= loopLength;
      wrapped = true;
    }
    const long long whole = static_cast<long long>(position >> kFracBits);
    const long long first = whole - taps / 2 + 1;
    if (!loop && first >= length) {
      ended = true;
      break;
    }
    const uint32_t frac = static_cast<uint32_t>(position);
    const Float8* row = kernel.row(static_cast<int>(frac >> (kFracBits - kPhaseBits)));
    const float sub = static_cast<float>(frac & ((1u << (kFracBits - kPhaseBits)) - 1)) * kSubPhaseScale;
    const float* x0 = sampleWindow(data0, length, first, taps, loop, wrapped, scratch[0]);
    const float s0 = dot(x0, row, row + blocks, sub, blocks) * fade;
    if (stereo) {
      const float* x1 = sampleWindow(data1, length, first, taps, loop, wrapped, scratch[1]);
      left[n] += s0 * gainLeft;
      right[n] += dot(x1, row, row + blocks, sub, blocks) * fade * gainRight;
    } else {
      left[n] += s0 * gainLeft;
      right[n] += s0 * gainRight;
    }
    position += step;
    if (fadeStep > 0.0f) {
      fade -= fadeStep;
      if (fade <= 0.0f) {
        ended = true;
        break;
      }
    }
  }
  voice.position = position;
  voice.fade = fade;
  voice.wrapped = wrapped;
  return ended;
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
    const Float8* row = kernel.row(static_cast<int>(frac >> (kFracBits - kPhaseBits)));
    const float sub = static_cast<float>(frac & ((1u << (kFracBits - kPhaseBits)) - 1)) * kSubPhaseScale;
    const float* x0 = ringWindow(stream.ring(0), first, taps, end, scratch[0]);
    const float s0 = dot(x0, row, row + blocks, sub, blocks) * music.fade;
    left[n] += s0;
    right[n] += stereo ? dot(ringWindow(stream.ring(1), first, taps, end, scratch[1]), row, row + blocks, sub, blocks) *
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
