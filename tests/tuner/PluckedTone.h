// Synthetic plucked strings for the tuner's tests and benchmark: a fundamental and its stretched,
// decaying upper partials (a stiff string), with white noise at a chosen signal-to-noise ratio.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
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
size_t addPluckedTone(std::vector<float>& out, size_t at, const PluckedTone& tone, int rate);

inline std::vector<float> pluckedTone(const PluckedTone& tone, int rate) {
  std::vector<float> out;
  addPluckedTone(out, 0, tone, rate);
  return out;
}
