// Synthetic plucked strings for the tuner's tests and benchmark: a fundamental and its stretched,
// decaying upper partials (a stiff string), with white noise at a chosen signal-to-noise ratio.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

struct PluckedTone {
  double hz = 110;              // the fundamental partial
  double seconds = 1.5;         // from the attack
  double leadSeconds = 0.1;     // silence before the attack
  double inharmonicity = 2e-4;  // B: partial n at n f sqrt((1 + B n^2) / (1 + B))
  double decaySeconds = 1.2;    // the fundamental's time constant; upper partials die faster
  double amplitude = 0.5;       // peak of the sum at the attack, roughly
  double snrDb = 0;             // > 0: white noise this far below the tone's first half second
  uint32_t seed = 1;
};

inline double centsFrom(double hz, double reference) { return 1200.0 * std::log2(hz / reference); }
inline double detuned(double hz, double cents) { return hz * std::pow(2.0, cents / 1200.0); }

// The tone, mixed into `out` from sample `at` (out grows to fit); returns the attack's sample.
inline size_t addPluckedTone(std::vector<float>& out, size_t at, const PluckedTone& tone, int rate) {
  const size_t lead = static_cast<size_t>(tone.leadSeconds * rate);
  const size_t length = static_cast<size_t>(tone.seconds * rate);
  if (out.size() < at + lead + length) out.resize(at + lead + length, 0.0f);
  std::mt19937 random(tone.seed);
  std::uniform_real_distribution<double> phase(0, 2 * M_PI);
  const double pluckAt = 0.13;  // of the string's length from the bridge: shapes the partials
  std::vector<double> sum(length, 0.0);
  for (int n = 1; n <= 24; ++n) {
    const double f = n * tone.hz * std::sqrt((1 + tone.inharmonicity * n * n) / (1 + tone.inharmonicity));
    if (f > 0.45 * rate) break;
    const double a = std::fabs(std::sin(n * M_PI * pluckAt)) / (n * std::sin(M_PI * pluckAt));
    const double tau = tone.decaySeconds / (1 + 0.35 * (n - 1));
    const double p = phase(random);
    const double w = 2 * M_PI * f / rate;
    for (size_t i = 0; i < length; ++i) {
      sum[i] += a * std::exp(-static_cast<double>(i) / (tau * rate)) * std::sin(w * static_cast<double>(i) + p);
    }
  }
  double peak = 0;
  for (size_t i = 0; i < std::min<size_t>(length, rate / 20); ++i) peak = std::max(peak, std::fabs(sum[i]));
  const double scale = peak > 0 ? tone.amplitude / peak : 0;
  const size_t ramp = static_cast<size_t>(0.002 * rate);  // the finger leaves the string in 2 ms
  for (size_t i = 0; i < length; ++i) {
    const double gain = i < ramp ? static_cast<double>(i) / ramp : 1.0;
    out[at + lead + i] += static_cast<float>(sum[i] * scale * gain);
  }
  if (tone.snrDb > 0) {
    double energy = 0;
    const size_t measured = std::min<size_t>(length, rate / 2);
    for (size_t i = 0; i < measured; ++i) energy += sum[i] * scale * sum[i] * scale;
    const double noise = std::sqrt(energy / measured) * std::pow(10.0, -tone.snrDb / 20);
    std::normal_distribution<double> gauss(0, noise);
    for (size_t i = at; i < at + lead + length; ++i) out[i] += static_cast<float>(gauss(random));
  }
  return at + lead;
}

inline std::vector<float> pluckedTone(const PluckedTone& tone, int rate) {
  std::vector<float> out;
  addPluckedTone(out, 0, tone, rate);
  return out;
}
