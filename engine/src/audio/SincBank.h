// Polyphase windowed-sinc (Kaiser) interpolation kernels, one per band of resampling steps.
// Built on the main thread on first use and never freed, so the audio thread may keep pointers.
#pragma once

#include <array>
#include <memory>
#include <vector>

namespace engine {
namespace audio {

typedef float Float8 __attribute__((vector_size(32)));

// Kernel for steps up to `maxStep` input frames per output frame; cutoff at 0.5 / max(1, maxStep).
struct SincKernel {
  // Fractional positions tabled; outputs are blended between neighbouring phases. 128 keeps the tables
  // of all bands a mix uses inside a core's cache while the blend stays above 100 dB SNR to 15 kHz.
  static constexpr int kPhases = 128;
  int taps = 0;    // multiple of 8; the window spans input frames [i - taps/2 + 1, i + taps/2]
  int blocks = 0;  // taps / 8
  double maxStep = 1.0;
  // Phases 0 .. kPhases, `blocks` coefficient vectors each; an output between two phases is the
  // linear blend of the dot products with both rows (the same as blending the coefficients).
  std::vector<Float8> rows;
  const Float8* row(int phase) const { return rows.data() + static_cast<size_t>(phase) * blocks; }
};

class SincBank {
 public:
  static constexpr int kBandsPerOctave = 12;
  static constexpr int kBands = 4 * kBandsPerOctave + 1;  // steps up to 16
  static constexpr double kMaxStep = 16.0;
  static constexpr int kMaxTaps = 128;

  // Main thread: the kernel whose band covers `step` (clamped to kMaxStep), building it when new.
  const SincKernel* kernelFor(double step);

 private:
  std::array<std::unique_ptr<SincKernel>, kBands> kernels_;
};

// Builds one kernel (exposed for tests and benchmarks).
std::unique_ptr<SincKernel> buildSincKernel(double maxStep);

}  // namespace audio
}  // namespace engine
