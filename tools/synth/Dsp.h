// Small filters used by the string model and the body: biquads, first-order allpasses, one-pole lowpass.
// Also the frequency-response helpers that tune the string loop; all state is plain values, no allocation.
#pragma once
#include <complex>
#include <cstdint>

namespace synth {

constexpr double kPi = 3.14159265358979323846;

// Direct form I biquad; coefficients normalised so that a0 = 1.
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

  double process(double x) {
    double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
  void reset() { x1 = x2 = y1 = y2 = 0; }

  // Band-pass with 0 dB peak at `hz`, bandwidth given by `q`.
  static Biquad bandPass(double hz, double q, double sampleRate);
  // Second-order high-pass (Butterworth for q = 0.7071).
  static Biquad highPass(double hz, double q, double sampleRate);
  // Second-order low-pass.
  static Biquad lowPass(double hz, double q, double sampleRate);

  std::complex<double> response(double omega) const;
};

// First-order allpass H(z) = (a + z^-1) / (1 + a z^-1).
struct Allpass1 {
  double a = 0;
  double x1 = 0, y1 = 0;
  double process(double x) {
    double y = a * x + x1 - a * y1;
    x1 = x;
    y1 = y;
    return y;
  }
  std::complex<double> response(double omega) const;
};

// One-pole lowpass with unity DC gain: H(z) = (1 - p) / (1 - p z^-1), 0 <= p < 1.
struct OnePole {
  double p = 0;
  double y1 = 0;
  double process(double x) {
    y1 = (1 - p) * x + p * y1;
    return y1;
  }
  std::complex<double> response(double omega) const;
};

// Phase delay in samples of a response value at `omega` (radians per sample), for small phase lags.
double phaseDelay(std::complex<double> h, double omega);

// Coefficient of a first-order allpass whose phase delay at `omega` is exactly `delay` samples
// (delay in about 0.1 .. 2.5; found by bisection, the delay falls monotonically with the coefficient).
double allpassForDelay(double delay, double omega);

// Deterministic noise source (xorshift64*), uniform in [-1, 1).
class Noise {
 public:
  explicit Noise(uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
  double next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    uint64_t r = state_ * 0x2545F4914F6CDD1Dull;
    return (double)(r >> 11) * (2.0 / 9007199254740992.0) - 1.0;
  }

 private:
  uint64_t state_;
};

}  // namespace synth
