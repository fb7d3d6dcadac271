// Filter design and frequency-response helpers for the synthesizer.
// Biquad formulas follow the well-known audio-EQ cookbook forms.
#include "Dsp.h"

#include <cmath>

namespace synth {

namespace {
Biquad normalised(double b0, double b1, double b2, double a0, double a1, double a2) {
  Biquad f;
  f.b0 = b0 / a0;
  f.b1 = b1 / a0;
  f.b2 = b2 / a0;
  f.a1 = a1 / a0;
  f.a2 = a2 / a0;
  return f;
}
}  // namespace

Biquad Biquad::bandPass(double hz, double q, double sampleRate) {
  double w = 2 * kPi * hz / sampleRate, alpha = std::sin(w) / (2 * q);
  return normalised(alpha, 0, -alpha, 1 + alpha, -2 * std::cos(w), 1 - alpha);
}

Biquad Biquad::highPass(double hz, double q, double sampleRate) {
  double w = 2 * kPi * hz / sampleRate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
  return normalised((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::lowPass(double hz, double q, double sampleRate) {
  double w = 2 * kPi * hz / sampleRate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
  return normalised((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

std::complex<double> Biquad::response(double omega) const {
  std::complex<double> z1 = std::polar(1.0, -omega), z2 = z1 * z1;
  return (b0 + b1 * z1 + b2 * z2) / (1.0 + a1 * z1 + a2 * z2);
}

std::complex<double> Allpass1::response(double omega) const {
  std::complex<double> z1 = std::polar(1.0, -omega);
  return (a + z1) / (1.0 + a * z1);
}

std::complex<double> OnePole::response(double omega) const {
  std::complex<double> z1 = std::polar(1.0, -omega);
  return (1.0 - p) / (1.0 - p * z1);
}

double phaseDelay(std::complex<double> h, double omega) { return -std::arg(h) / omega; }

double allpassForDelay(double delay, double omega) {
  double lo = -0.999, hi = 0.999;  // delay(lo) is large, delay(hi) is small
  for (int i = 0; i < 80; ++i) {
    double mid = 0.5 * (lo + hi);
    Allpass1 ap;
    ap.a = mid;
    double d = phaseDelay(ap.response(omega), omega);
    if (d > delay)
      lo = mid;
    else
      hi = mid;
  }
  return 0.5 * (lo + hi);
}

}  // namespace synth
