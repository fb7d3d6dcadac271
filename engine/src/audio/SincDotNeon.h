// The resampler's dot products written with NEON intrinsics for arm64: fused multiply-adds over
// 4-float halves of each 8-tap block, pairwise-add reductions. Audio thread; no allocation.
#pragma once

#include <arm_neon.h>

namespace engine {
namespace audio {
namespace neon {

// Dot products of the window x with a phase's row and the next phase's row (phase.row, then
// `count` blocks further), blended by phase.sub; kBlocks > 0 fixes the kernel length.
template <int kBlocks, class Phase>
__attribute__((always_inline)) inline float dot(const float* x, const Phase& phase, int blocks) {
  const int count = kBlocks > 0 ? kBlocks : blocks;
  const float* row = reinterpret_cast<const float*>(phase.row);
  const float* next = row + 8 * count;
  float32x4_t a0 = vdupq_n_f32(0.0f), a1 = a0, b0 = a0, b1 = a0;
#pragma GCC unroll 16
  for (int k = 0; k < count; ++k) {
    const float32x4_t v0 = vld1q_f32(x + 8 * k), v1 = vld1q_f32(x + 8 * k + 4);
    a0 = vfmaq_f32(a0, v0, vld1q_f32(row + 8 * k));
    a1 = vfmaq_f32(a1, v1, vld1q_f32(row + 8 * k + 4));
    b0 = vfmaq_f32(b0, v0, vld1q_f32(next + 8 * k));
    b1 = vfmaq_f32(b1, v1, vld1q_f32(next + 8 * k + 4));
  }
  const float32x4_t acc0 = vfmaq_n_f32(a0, vsubq_f32(b0, a0), phase.sub);
  const float32x4_t acc1 = vfmaq_n_f32(a1, vsubq_f32(b1, a1), phase.sub);
  return vaddvq_f32(vaddq_f32(acc0, acc1));
}

// Four output frames side by side (windows x[i], phases p[i]); lane i of the result is frame i.
// Sixteen accumulators are independent chains that keep the multiply-add units busy.
template <int kBlocks, class Phase>
__attribute__((always_inline)) inline float32x4_t dot4(const float* const x[4], const Phase p[4], int blocks) {
  const int count = kBlocks > 0 ? kBlocks : blocks;
  float32x4_t a[4][2], b[4][2];
  const float* row[4];
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) {
    a[i][0] = a[i][1] = b[i][0] = b[i][1] = vdupq_n_f32(0.0f);
    row[i] = reinterpret_cast<const float*>(p[i].row);
  }
#pragma GCC unroll 16
  for (int k = 0; k < count; ++k) {
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
      const float32x4_t v0 = vld1q_f32(x[i] + 8 * k), v1 = vld1q_f32(x[i] + 8 * k + 4);
      const float* r = row[i] + 8 * k;
      const float* q = r + 8 * count;
      a[i][0] = vfmaq_f32(a[i][0], v0, vld1q_f32(r));
      a[i][1] = vfmaq_f32(a[i][1], v1, vld1q_f32(r + 4));
      b[i][0] = vfmaq_f32(b[i][0], v0, vld1q_f32(q));
      b[i][1] = vfmaq_f32(b[i][1], v1, vld1q_f32(q + 4));
    }
  }
  float32x4_t h[4];
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) {
    const float32x4_t acc0 = vfmaq_n_f32(a[i][0], vsubq_f32(b[i][0], a[i][0]), p[i].sub);
    const float32x4_t acc1 = vfmaq_n_f32(a[i][1], vsubq_f32(b[i][1], a[i][1]), p[i].sub);
    h[i] = vaddq_f32(acc0, acc1);
  }
  // pairwise adds: (h0, h1) and (h2, h3) to half sums, then to the four totals
  return vpaddq_f32(vpaddq_f32(h[0], h[1]), vpaddq_f32(h[2], h[3]));
}

}  // namespace neon
}  // namespace audio
}  // namespace engine
