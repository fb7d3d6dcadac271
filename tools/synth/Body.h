// The soundboard: a few dozen plate modes of a long paulownia board. Each string drives it at its own
// bridge point (so each string hears its own response), and the modes drain energy from the partials near them.
#pragma once
#include <vector>

#include "Dsp.h"

namespace synth {

struct BoardMode {
  double hz, q;
  int along, across;  // half-waves along and across the board
  double radiation;   // how well the mode radiates (odd, low modes best)
};

// The board's modes, lowest first (deterministic).
const std::vector<BoardMode>& boardModes();

// Where the bridge of the string sounding `hz` stands on the board (fractions of length and width).
struct BridgePoint {
  double along, across;
};
BridgePoint bridgePoint(double hz);

// Mode shape at a bridge point (-1 .. 1).
double modeShape(const BoardMode& m, BridgePoint p);

// A mode as a loss inside a string's loop: the partials near it lose `depth` of their amplitude per trip
// (at the centre), so they decay faster. The depths of all modes of a string sum to less than 1.
struct ModeDrain {
  double hz, q, depth;
};
// The drains of the string sounding `hz` with partials stretched by `inharmonicity`: only modes close to one
// of its partials, at most `maxModes` of them, the strongest first.
std::vector<ModeDrain> modeDrains(double hz, double inharmonicity, size_t maxModes);

class Body {
 public:
  // Radiation of the board driven at the bridge of the string sounding `hz`; `mix` scales the modes
  // against the direct sound.
  Body(double mix, double hz);
  double process(double x);
  void reset();

 private:
  struct Mode {
    Biquad filter;
    double gain;
  };
  std::vector<Mode> modes_;
  Biquad dcBlock_;
};

}  // namespace synth
