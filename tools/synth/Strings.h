// The strings of the instrument as physical objects: vibrating length, pluck point, winding material,
// stiffness and decay, given by the pitch a string sounds (key D: 0.85 m at D2 down to 0.17 m at D6).
#pragma once

#include "Timbre.h"

namespace synth {

enum class Winding { Copper, Nylon };

struct StringSpec {
  double hz;
  double position;       // 0 lowest (D2) .. 1 highest (D6) string, continuous in pitch
  double lengthMeters;   // vibrating length, bridge to bridge
  double pluckFraction;  // pluck point: kPluckDistance from the bridge over the length
  Winding winding;
  double inharmonicity;  // B of the steel core
  double t60;            // decay of the fundamental (s)
  double t60Third;       // decay of the third partial (s)
};

constexpr double kPluckDistance = 0.05;  // metres from the bridge where the player plucks

// Where a string sounding `hz` stands in the range: 0 lowest (D2) .. 1 highest (D6), continuous.
double stringPosition(double hz);
// Vibrating length (m) of the string at `position`: 0.85 m falling geometrically to 0.17 m.
double stringLengthMeters(double position);

StringSpec stringSpec(const Timbre& timbre, double hz);

}  // namespace synth
