// FFT and peak refinement for the measurements. The peak search maximises the exact DFT magnitude of the
// windowed signal, so a clean partial is located far more finely than the FFT's bin spacing.
#include "Spectrum.h"

#include <algorithm>
#include <cmath>

namespace synth {

namespace {
constexpr double kPi = 3.14159265358979323846;
}  // namespace

void fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    std::complex<double> step = std::polar(1.0, -2 * kPi / (double)len);
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w = 1;
      for (size_t k = 0; k < len / 2; ++k) {
        std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= step;
      }
    }
  }
}

size_t powerOfTwoAtLeast(size_t n) {
  size_t p = 1;
  while (p < n) p <<= 1;
  return p;
}

std::vector<double> hannWindow(size_t n) {
  std::vector<double> w(n, 1.0);
  for (size_t i = 0; i < n && n > 1; ++i) w[i] = 0.5 - 0.5 * std::cos(2 * kPi * i / (n - 1));
  return w;
}

std::vector<double> blackmanHarrisWindow(size_t n) {
  std::vector<double> w(n, 1.0);
  for (size_t i = 0; i < n && n > 1; ++i) {
    double t = 2 * kPi * i / (n - 1);
    w[i] = 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
  }
  return w;
}

double toneMagnitude(const std::vector<double>& xw, double hz, int sampleRate) {
  double w = 2 * kPi * hz / sampleRate;
  double c = 2 * std::cos(w), s1 = 0, s2 = 0;
  for (double v : xw) {
    double s0 = v + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  double re = s1 - s2 * std::cos(w), im = s2 * std::sin(w);
  return re * re + im * im;
}

std::vector<double> powerSpectrum(const std::vector<double>& xw, size_t fftSize) {
  std::vector<std::complex<double>> a(fftSize, 0.0);
  for (size_t i = 0; i < xw.size() && i < fftSize; ++i) a[i] = xw[i];
  fft(a);
  std::vector<double> p(fftSize / 2 + 1);
  for (size_t k = 0; k < p.size(); ++k) p[k] = std::norm(a[k]);
  return p;
}

double refinePeak(const std::vector<double>& xw, const std::vector<double>& power, size_t fftSize, double loHz,
                  double hiHz, int sampleRate) {
  const double binHz = (double)sampleRate / fftSize;
  size_t lo = (size_t)std::max(1.0, std::floor(loHz / binHz));
  size_t hi = std::min(power.size() - 2, (size_t)std::ceil(hiHz / binHz));
  size_t best = lo;
  for (size_t k = lo; k <= hi; ++k)
    if (power[k] > power[best]) best = k;
  return strongestBetween(xw, (best - 1.0) * binHz, (best + 1.0) * binHz, sampleRate, 40);
}

double strongestBetween(const std::vector<double>& xw, double a, double b, int sampleRate, int steps) {
  const double g = 0.6180339887498949;
  double c1 = b - g * (b - a), c2 = a + g * (b - a);
  double m1 = toneMagnitude(xw, c1, sampleRate), m2 = toneMagnitude(xw, c2, sampleRate);
  for (int i = 0; i < steps; ++i) {
    if (m1 > m2) {
      b = c2;
      c2 = c1;
      m2 = m1;
      c1 = b - g * (b - a);
      m1 = toneMagnitude(xw, c1, sampleRate);
    } else {
      a = c1;
      c1 = c2;
      m1 = m2;
      c2 = a + g * (b - a);
      m2 = toneMagnitude(xw, c2, sampleRate);
    }
  }
  return 0.5 * (a + b);
}

}  // namespace synth
