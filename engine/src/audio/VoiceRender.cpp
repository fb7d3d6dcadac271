// Windowed-sinc interpolation of samples and of the music ring at a fixed step per voice.
// Between two tabled phases the outputs of both are blended linearly.
#include "audio/VoiceRender.h"

#include <algorithm>
#include <cstring>

#include "audio/MusicStream.h"
#include "audio/ResampledPcm.h"
#include "audio/Sample.h"
#include "audio/SincBank.h"

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define GZ_AUDIO_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define GZ_AUDIO_CLONES
#endif

// arm64 takes the NEON dot products; -DGZ_AUDIO_NEON=0 keeps the portable ones there too.
#if !defined(GZ_AUDIO_NEON) && defined(__aarch64__) && defined(__ARM_NEON)
#define GZ_AUDIO_NEON 1
#endif
#if GZ_AUDIO_NEON
#include "audio/SincDotNeon.h"
#endif

namespace engine {
namespace audio {
namespace {

constexpr int kFracBits = kFixedPointFracBits;
constexpr int kPhaseBits = 7;  // SincKernel::kPhases == 128
static_assert(SincKernel::kPhases == (1 << kPhaseBits), "phase bits match the kernel");
constexpr float kSubPhaseScale = 1.0f / static_cast<float>(1u << (kFracBits - kPhaseBits));

typedef float Float4 __attribute__((vector_size(16)));

// Phase row of one read position and its blend towards the next phase.
struct Phase {
  const Float8* row;
  float sub;
};

inline Phase phaseOf(const SincKernel& kernel, uint64_t position) {
  const uint32_t frac = static_cast<uint32_t>(position);
  return {kernel.row(static_cast<int>(frac >> (kFracBits - kPhaseBits))),
          static_cast<float>(frac & ((1u << (kFracBits - kPhaseBits)) - 1)) * kSubPhaseScale};
}

// Dot products of x with two adjacent phase rows, blended by `sub` (the same as blending the rows).
// kBlocks > 0 fixes the kernel length at compile time so the loop unrolls; 0 uses `blocks`.
template <int kBlocks>
__attribute__((always_inline)) inline float dot(const float* x, Phase phase, int blocks) {
#if GZ_AUDIO_NEON
  return neon::dot<kBlocks>(x, phase, blocks);
#else
  const int count = kBlocks > 0 ? kBlocks : blocks;
  const Float8* row = phase.row;
  const Float8* next = row + count;
  Float8 a{}, b{};
#pragma GCC unroll 16
  for (int k = 0; k < count; ++k) {
    // unaligned loads throughout: the sample's window starts anywhere
    Float8 v, r, q;
    std::memcpy(&v, x + 8 * k, sizeof v);
    std::memcpy(&r, row + k, sizeof r);
    std::memcpy(&q, next + k, sizeof q);
    a += v * r;
    b += v * q;
  }
  const Float8 acc = a + (Float8{} + phase.sub) * (b - a);
  const Float4 h = Float4{acc[0], acc[1], acc[2], acc[3]} + Float4{acc[4], acc[5], acc[6], acc[7]};
  return (h[0] + h[2]) + (h[1] + h[3]);
#endif
}

// Input frames [first, first + taps) of one channel copied into `window`, zeros outside the sample
// (one-shots, and before a loop's first pass) or wrapped around it (loops).
const float* edgeWindow(const float* data, long long frames, long long first, int taps, bool loop, bool wrapped,
                        float* window) {
  for (int j = 0; j < taps; ++j) {
    long long i = first + j;
    if (loop && (i >= frames || (i < 0 && wrapped))) {
      i %= frames;
      if (i < 0) i += frames;
    }
    window[j] = (i >= 0 && i < frames) ? data[i] : 0.0f;
  }
  return window;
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

// Where a voice reads: its position and whether a loop has wrapped.
struct Cursor {
  uint64_t position;
  bool wrapped;
};

// Four output frames at once: their windows x[i] and phases p[i]. The four dot products run side
// by side (independent chains the CPU overlaps) and are summed across lanes together.
template <int kBlocks>
__attribute__((always_inline)) inline Float4 dot4(const float* const x[4], const Phase p[4], int blocks) {
#if GZ_AUDIO_NEON
  const float32x4_t lanes = neon::dot4<kBlocks>(x, p, blocks);
  Float4 y;
  std::memcpy(&y, &lanes, sizeof y);
  return y;
#else
  const int count = kBlocks > 0 ? kBlocks : blocks;
  Float8 a[4] = {}, b[4] = {};
#pragma GCC unroll 16
  for (int k = 0; k < count; ++k) {
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
      Float8 v, r, q;
      std::memcpy(&v, x[i] + 8 * k, sizeof v);
      std::memcpy(&r, p[i].row + k, sizeof r);
      std::memcpy(&q, p[i].row + count + k, sizeof q);
      a[i] += v * r;
      b[i] += v * q;
    }
  }
  Float4 h[4];
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) {
    const Float8 acc = a[i] + (Float8{} + p[i].sub) * (b[i] - a[i]);
    h[i] = Float4{acc[0], acc[1], acc[2], acc[3]} + Float4{acc[4], acc[5], acc[6], acc[7]};
  }
  // pairwise sums across lanes: lane i of the result is the total of h[i]
  const Float4 h01 = Float4{h[0][0], h[0][2], h[1][0], h[1][2]} + Float4{h[0][1], h[0][3], h[1][1], h[1][3]};
  const Float4 h23 = Float4{h[2][0], h[2][2], h[3][0], h[3][2]} + Float4{h[2][1], h[2][3], h[3][1], h[3][3]};
  return Float4{h01[0], h01[2], h23[0], h23[2]} + Float4{h01[1], h01[3], h23[1], h23[3]};
#endif
}

// One channel of a voice resampled into out[0, frames) from `cursor` on, which it advances.
// Returns the frames made: fewer than asked once a one-shot's window has passed its end.
template <int kBlocks>
__attribute__((always_inline)) inline int resampleChannel(const float* data, long long length, bool loop,
                                                          const SincKernel& kernel, uint64_t step, Cursor& cursor,
                                                          float* __restrict out, int frames, float* window) {
  const int blocks = kBlocks > 0 ? kBlocks : kernel.blocks;
  const int taps = 8 * blocks;
  const long long lastInside = length - taps;  // the last window start that needs no edge handling
  const uint64_t loopLength = static_cast<uint64_t>(length) << kFracBits;
  // positions from here up to this one (exclusive) have windows that end inside the sample
  const uint64_t insideEnd = lastInside >= 0 ? static_cast<uint64_t>(lastInside + taps / 2) << kFracBits : 0;
  const uint64_t runEnd = loop ? std::min(insideEnd, loopLength) : insideEnd;
  const Float8* rows = kernel.rows.data();
  auto windowStart = [&](uint64_t at) { return static_cast<long long>(at >> kFracBits) - taps / 2 + 1; };
  auto phaseAt = [&](uint64_t at) {
    const uint32_t frac = static_cast<uint32_t>(at);
    return Phase{rows + static_cast<size_t>(frac >> (kFracBits - kPhaseBits)) * blocks,
                 static_cast<float>(frac & ((1u << (kFracBits - kPhaseBits)) - 1)) * kSubPhaseScale};
  };
  uint64_t position = cursor.position;
  bool wrapped = cursor.wrapped;
  int n = 0;
  while (n < frames) {
    // the run of frames whose windows lie inside the sample with no loop seam among them: no checks
    int run = 0;
    if (position < runEnd && windowStart(position) >= 0) {
      run = static_cast<int>(std::min<uint64_t>((runEnd - 1 - position) / step + 1, frames - n));
    }
    for (; run >= 4; run -= 4, n += 4) {
      const float* x[4];
      Phase p[4];
      for (int i = 0; i < 4; ++i) {
        x[i] = data + windowStart(position);
        p[i] = phaseAt(position);
        position += step;
      }
      const Float4 y = dot4<kBlocks>(x, p, blocks);
      std::memcpy(out + n, &y, sizeof y);
    }
    for (; run > 0; --run, ++n) {
      out[n] = dot<kBlocks>(data + windowStart(position), phaseAt(position), blocks);
      position += step;
    }
    if (n == frames) break;
    // one frame at an edge: a loop's seam, the sample's start or end
    if (loop && position >= loopLength) {
      position %= loopLength;
      wrapped = true;
    }
    const long long first = windowStart(position);
    if (!loop && first >= length) break;
    const float* x =
        first >= 0 && first <= lastInside ? data + first : edgeWindow(data, length, first, taps, loop, wrapped, window);
    out[n] = dot<kBlocks>(x, phaseAt(position), blocks);
    position += step;
    ++n;
  }
  cursor = {position, wrapped};
  return n;
}

// Advances a gliding voice's step by `frames` output frames.
inline void advanceGlide(Mixer::Voice& voice, int frames) {
  double step = voice.stepExact;
  for (int n = 0; n < frames; ++n) step *= voice.glideRatio;
  voice.stepExact = step;
  voice.glideFrames -= frames;
  voice.step = voice.glideFrames > 0 ? static_cast<uint64_t>(step + 0.5) : voice.targetStep;
}

// Resamples each channel of the voice into `channels` and advances it; returns the frames made.
// While the pitch glides the step is renewed every kGlideBlock frames (0.17 ms at 48 kHz: steps of
// a cent or less, far above hearing as a staircase).
template <int kBlocks>
__attribute__((always_inline)) inline int resampleVoice(Mixer::Voice& voice, int frames, float (*scratch)[256],
                                                        float (*channels)[Mixer::kChunkFrames]) {
  constexpr int kGlideBlock = 8;
  const Sample& sample = *voice.sample;
  const SincKernel& kernel = *voice.kernel;
  const bool stereo = sample.channels == 2;
  int made = 0;
  while (made < frames) {
    const int n =
        voice.glideFrames > 0 ? std::min(frames - made, std::min(voice.glideFrames, kGlideBlock)) : frames - made;
    const Cursor start{voice.position, voice.wrapped};
    Cursor cursor = start;
    const int got = resampleChannel<kBlocks>(sample.data[0].data(), sample.frames, voice.loop, kernel, voice.step,
                                             cursor, channels[0] + made, n, scratch[0]);
    if (stereo) {
      Cursor second = start;
      resampleChannel<kBlocks>(sample.data[1].data(), sample.frames, voice.loop, kernel, voice.step, second,
                               channels[1] + made, got, scratch[1]);
    }
    voice.position = cursor.position;
    voice.wrapped = cursor.wrapped;
    made += got;
    if (voice.glideFrames > 0) advanceGlide(voice, got);
    if (got < n) break;
  }
  return made;
}

// Adds `made` frames of a voice's channels into the mix with gain, pan and any stop fade applied
// once per frame. True when a stop fade has ended the voice.
inline bool mixVoice(Mixer::Voice& voice, const float* __restrict l, const float* __restrict r, float* __restrict left,
                     float* __restrict right, int made) {
  const float gainLeft = voice.gainLeft, gainRight = voice.gainRight, fadeStep = voice.fadeStep;
  if (fadeStep == 0.0f) {
    for (int n = 0; n < made; ++n) {
      left[n] += l[n] * gainLeft;
      right[n] += r[n] * gainRight;
    }
    return false;
  }
  float fade = voice.fade;
  for (int n = 0; n < made; ++n) {
    left[n] += l[n] * fade * gainLeft;
    right[n] += r[n] * fade * gainRight;
    fade -= fadeStep;
    if (fade <= 0.0f) return true;
  }
  voice.fade = fade;
  return false;
}

// Resamples each channel of the voice into `channels`, then adds them into the mix.
template <int kBlocks>
__attribute__((always_inline)) inline bool renderVoiceWith(Mixer::Voice& voice, float* __restrict left,
                                                           float* __restrict right, int frames, float (*scratch)[256],
                                                           float (*channels)[Mixer::kChunkFrames]) {
  const bool stereo = voice.sample->channels == 2;
  const int made = resampleVoice<kBlocks>(voice, frames, scratch, channels);
  return mixVoice(voice, channels[0], channels[stereo ? 1 : 0], left, right, made) || made < frames;
}

// A voice at the factor of its ready-made PCM: read straight from it, the position kept in step.
bool renderFromPcm(Mixer::Voice& voice, float* left, float* right, int frames) {
  const ResampledPcm& pcm = *voice.pcm;
  const long long at = voice.pcmFrame;
  const int made = static_cast<int>(std::max(0LL, std::min<long long>(frames, pcm.frames - at)));
  const float* l = pcm.data[0].data() + at;
  const float* r = pcm.channels == 2 ? pcm.data[1].data() + at : l;
  voice.pcmFrame = at + made;
  return mixVoice(voice, l, r, left, right, made) || made < frames;
}

}  // namespace

GZ_AUDIO_CLONES
bool renderVoice(Mixer::Voice& voice, float* left, float* right, int frames, float (*scratch)[256],
                 float (*channels)[Mixer::kChunkFrames]) {
  if (voice.pcm) return renderFromPcm(voice, left, right, frames);
  switch (voice.kernel->blocks) {  // the lengths of steps up to 2
    case 4:
      return renderVoiceWith<4>(voice, left, right, frames, scratch, channels);
    case 5:
      return renderVoiceWith<5>(voice, left, right, frames, scratch, channels);
    case 6:
      return renderVoiceWith<6>(voice, left, right, frames, scratch, channels);
    case 7:
      return renderVoiceWith<7>(voice, left, right, frames, scratch, channels);
    case 8:
      return renderVoiceWith<8>(voice, left, right, frames, scratch, channels);
    default:
      return renderVoiceWith<0>(voice, left, right, frames, scratch, channels);
  }
}

GZ_AUDIO_CLONES
int resampleFrames(Mixer::Voice& voice, int frames, float (*scratch)[256], float (*channels)[Mixer::kChunkFrames]) {
  switch (voice.kernel->blocks) {
    case 4:
      return resampleVoice<4>(voice, frames, scratch, channels);
    case 5:
      return resampleVoice<5>(voice, frames, scratch, channels);
    case 6:
      return resampleVoice<6>(voice, frames, scratch, channels);
    case 7:
      return resampleVoice<7>(voice, frames, scratch, channels);
    case 8:
      return resampleVoice<8>(voice, frames, scratch, channels);
    default:
      return resampleVoice<0>(voice, frames, scratch, channels);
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
    const Phase phase = phaseOf(kernel, music.position);
    const float* x0 = ringWindow(stream.ring(0), first, taps, end, scratch[0]);
    const float s0 = dot<0>(x0, phase, blocks) * music.fade;
    left[n] += s0;
    right[n] +=
        stereo ? dot<0>(ringWindow(stream.ring(1), first, taps, end, scratch[1]), phase, blocks) * music.fade : s0;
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
