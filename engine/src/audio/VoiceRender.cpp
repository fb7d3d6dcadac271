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

// Dot products of x with two adjacent phase rows, blended by `sub` (the same as blending the rows).
__attribute__((always_inline)) inline float dot(const float* x, const Float8* row, const Float8* next, float sub,
                                                int blocks) {
  Float8 a{}, b{};
  for (int k = 0; k < blocks; ++k) {
    // unaligned loads throughout: the allocator does not promise 32-byte alignment everywhere
    Float8 v, r, q;
    std::memcpy(&v, x + 8 * k, sizeof v);
    std::memcpy(&r, row + k, sizeof r);
    std::memcpy(&q, next + k, sizeof q);
    a += v * r;
    b += v * q;
  }
  const Float8 acc = a + (Float8{} + sub) * (b - a);
  const Float4 h = Float4{acc[0], acc[1], acc[2], acc[3]} + Float4{acc[4], acc[5], acc[6], acc[7]};
  return (h[0] + h[2]) + (h[1] + h[3]);
}

// Two output frames at once (independent chains the CPU overlaps): x and y are their windows.
__attribute__((always_inline)) inline void dot2(const float* x, const Float8* xRow, float xSub, const float* y,
                                                const Float8* yRow, float ySub, int blocks, float* outX,
                                                float* outY) {
  const Float8* xNext = xRow + blocks;
  const Float8* yNext = yRow + blocks;
  Float8 xa{}, xb{}, ya{}, yb{};
  for (int k = 0; k < blocks; ++k) {
    Float8 vx, vy, rx, nx, ry, ny;
    std::memcpy(&vx, x + 8 * k, sizeof vx);
    std::memcpy(&vy, y + 8 * k, sizeof vy);
    std::memcpy(&rx, xRow + k, sizeof rx);
    std::memcpy(&nx, xNext + k, sizeof nx);
    std::memcpy(&ry, yRow + k, sizeof ry);
    std::memcpy(&ny, yNext + k, sizeof ny);
    xa += vx * rx;
    xb += vx * nx;
    ya += vy * ry;
    yb += vy * ny;
  }
  const Float8 ax = xa + (Float8{} + xSub) * (xb - xa);
  const Float8 ay = ya + (Float8{} + ySub) * (yb - ya);
  const Float4 px = Float4{ax[0], ax[1], ax[2], ax[3]} + Float4{ax[4], ax[5], ax[6], ax[7]};
  const Float4 py = Float4{ay[0], ay[1], ay[2], ay[3]} + Float4{ay[4], ay[5], ay[6], ay[7]};
  const Float4 h = Float4{px[0], px[2], py[0], py[2]} + Float4{px[1], px[3], py[1], py[3]};
  *outX = h[0] + h[1];
  *outY = h[2] + h[3];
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

// kBlocks > 0 fixes the kernel length at compile time (fully unrolled loops); 0 reads it from the kernel.
template <int kBlocks>
__attribute__((always_inline)) inline bool renderVoiceWith(Mixer::Voice& voice, float* __restrict left,
                                                           float* __restrict right, int frames,
                                                           float (*scratch)[256]) {
  // Voice state lives in locals: the mix buffers are floats too, so the compiler would otherwise
  // reload every field after each store.
  const Sample& sample = *voice.sample;
  const SincKernel& kernel = *voice.kernel;
  const int blocks = kBlocks > 0 ? kBlocks : kernel.blocks;
  const int taps = 8 * blocks;
  const long long length = sample.frames;
  const uint64_t loopLength = static_cast<uint64_t>(length) << kFracBits;
  const bool stereo = sample.channels == 2, loop = voice.loop;
  const float* data[2] = {sample.data[0].data(), stereo ? sample.data[1].data() : nullptr};
  const float gainLeft = voice.gainLeft, gainRight = voice.gainRight, fadeStep = voice.fadeStep;
  const uint64_t step = voice.step;
  uint64_t position = voice.position;
  float fade = voice.fade;
  bool wrapped = voice.wrapped, ended = false;

  // One output frame's read position: its window start, phase row and blend; false past a one-shot's end.
  struct Tap {
    long long first;
    const Float8* row;
    float sub;
  };
  auto locate = [&](uint64_t& at, Tap& tap) {
    if (loop && at >= loopLength) {
      at %= loopLength;
      wrapped = true;
    }
    tap.first = static_cast<long long>(at >> kFracBits) - taps / 2 + 1;
    if (!loop && tap.first >= length) return false;
    const uint32_t frac = static_cast<uint32_t>(at);
    tap.row = kernel.row(static_cast<int>(frac >> (kFracBits - kPhaseBits)));
    tap.sub = static_cast<float>(frac & ((1u << (kFracBits - kPhaseBits)) - 1)) * kSubPhaseScale;
    return true;
  };

  int n = 0;
  while (n < frames) {
    Tap a{}, b{};
    if (!locate(position, a)) {
      ended = true;
      break;
    }
    uint64_t next = position + step;
    const bool pair = n + 1 < frames && fadeStep == 0.0f && locate(next, b);
    const int channels = stereo ? 2 : 1;
    float outA[2], outB[2];
    for (int c = 0; c < channels; ++c) {
      const float* xa = sampleWindow(data[c], length, a.first, taps, loop, wrapped, scratch[2 * c]);
      if (pair) {
        const float* xb = sampleWindow(data[c], length, b.first, taps, loop, wrapped, scratch[2 * c + 1]);
        dot2(xa, a.row, a.sub, xb, b.row, b.sub, blocks, &outA[c], &outB[c]);
      } else {
        outA[c] = dot(xa, a.row, a.row + blocks, a.sub, blocks);
      }
    }
    const int cr = stereo ? 1 : 0;  // the channel that feeds the right side
    left[n] += outA[0] * fade * gainLeft;
    right[n] += outA[cr] * fade * gainRight;
    if (pair) {
      left[n + 1] += outB[0] * gainLeft;
      right[n + 1] += outB[cr] * gainRight;
      position = next + step;
      n += 2;
      continue;
    }
    position += step;
    ++n;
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

}  // namespace

GZ_AUDIO_CLONES
bool renderVoice(Mixer::Voice& voice, float* left, float* right, int frames, float (*scratch)[256]) {
  switch (voice.kernel->blocks) {  // the lengths of steps up to 2
    case 4: return renderVoiceWith<4>(voice, left, right, frames, scratch);
    case 5: return renderVoiceWith<5>(voice, left, right, frames, scratch);
    case 6: return renderVoiceWith<6>(voice, left, right, frames, scratch);
    case 7: return renderVoiceWith<7>(voice, left, right, frames, scratch);
    case 8: return renderVoiceWith<8>(voice, left, right, frames, scratch);
    default: return renderVoiceWith<0>(voice, left, right, frames, scratch);
  }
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
