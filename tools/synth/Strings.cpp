// String data by pitch. Lengths fall geometrically across the range; copper windings on the lowest strings
// keep them bright and long ringing, nylon windings above lose the treble sooner; the thin short top strings
// are the stiffest.
#include "Strings.h"

#include <algorithm>
#include <cmath>

namespace synth {

double stringPosition(double hz) {
  double midi = 69.0 + 12.0 * std::log2(hz / 440.0);
  return std::clamp((midi - 38.0) / 48.0, 0.0, 1.0);
}

double stringLengthMeters(double position) { return 0.85 * std::pow(0.17 / 0.85, position); }

StringSpec stringSpec(const Timbre& timbre, double hz) {
  StringSpec s;
  s.hz = hz;
  s.position = stringPosition(hz);
  const double x = s.position;
  s.lengthMeters = stringLengthMeters(x);
  s.pluckFraction = kPluckDistance / s.lengthMeters;
  s.winding = x < 0.3 ? Winding::Copper : Winding::Nylon;
  s.inharmonicity = 1e-5 * std::pow(10.0, x);
  s.t60 = timbre.t60Low + (timbre.t60High - timbre.t60Low) * x;
  // Third partial against the fundamental: copper windings keep most of it, nylon windings lose more.
  double ratio = s.winding == Winding::Copper ? 0.85 - 0.25 * x : 0.62 - 0.1 * x;
  s.t60Third = s.t60 * ratio * timbre.trebleDecay;
  return s;
}

}  // namespace synth
