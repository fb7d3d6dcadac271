// Designs the Kaiser-windowed sinc kernels of the resampler and tables them by phase.
// Each phase is normalised to unit DC gain; at step 1 phase 0 is an exact unit impulse.
#include "audio/SincBank.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace audio {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kKaiserBeta = 10.0;  // about 100 dB stop-band attenuation
constexpr int kTapsAtStepOne = 32;

double besselI0(double x) {
  double sum = 1.0, term = 1.0;
  const double q = x * x / 4.0;
  for (int k = 1; k < 60; ++k) {
    term *= q / (static_cast<double>(k) * k);
    sum += term;
    if (term < sum * 1e-17) break;
  }
  return sum;
}

}  // namespace

std::unique_ptr<SincKernel> buildSincKernel(double maxStep) {
  auto kernel = std::make_unique<SincKernel>();
  const double stretch = std::max(1.0, maxStep);
  int taps = static_cast<int>(std::ceil(kTapsAtStepOne * stretch / 8.0)) * 8;
  taps = std::min(taps, SincBank::kMaxTaps);
  kernel->taps = taps;
  kernel->blocks = taps / 8;
  kernel->maxStep = stretch;

  const int phases = SincKernel::kPhases;
  const double half = taps / 2.0;
  const double i0Beta = besselI0(kKaiserBeta);
  // coefficients for phases 0..kPhases (the last one only feeds the differences)
  std::vector<double> table(static_cast<size_t>(phases + 1) * taps);
  for (int p = 0; p <= phases; ++p) {
    const double frac = static_cast<double>(p) / phases;
    double sum = 0.0;
    for (int j = 0; j < taps; ++j) {
      const double d = j - half + 1.0 - frac;  // distance from the output position, in input frames
      const double x = d / stretch;
      const double sinc = std::abs(x) < 1e-12 ? 1.0 : std::sin(kPi * x) / (kPi * x);
      const double r = d / half;
      const double window = std::abs(r) >= 1.0 ? 0.0 : besselI0(kKaiserBeta * std::sqrt(1.0 - r * r)) / i0Beta;
      const double c = sinc * window;
      table[static_cast<size_t>(p) * taps + j] = c;
      sum += c;
    }
    for (int j = 0; j < taps; ++j) table[static_cast<size_t>(p) * taps + j] /= sum;
  }

  kernel->rows.assign(static_cast<size_t>(phases + 1) * kernel->blocks, Float8{});
  for (int p = 0; p <= phases; ++p) {
    Float8* row = kernel->rows.data() + static_cast<size_t>(p) * kernel->blocks;
    for (int j = 0; j < taps; ++j) row[j / 8][j % 8] = static_cast<float>(table[static_cast<size_t>(p) * taps + j]);
  }
  return kernel;
}

const SincKernel* SincBank::kernelFor(double step) {
  if (!(step > 1.0)) step = 1.0;
  step = std::min(step, kMaxStep);
  int band = static_cast<int>(std::ceil(kBandsPerOctave * std::log2(step) - 1e-9));
  band = std::clamp(band, 0, kBands - 1);
  if (!kernels_[band]) kernels_[band] = buildSincKernel(std::exp2(static_cast<double>(band) / kBandsPerOctave));
  return kernels_[band].get();
}

}  // namespace audio
}  // namespace engine
