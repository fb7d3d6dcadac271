// Each open string is one plain loop (a single polarisation, no drains: their share of the board is small)
// fed with a little of the bridge force; their sum joins the force the board radiates.
#include "SympatheticStrings.h"

#include <cmath>

#include "Strings.h"

namespace synth {

namespace {
constexpr double kDrive = 0.0006;  // bridge force into each open string
constexpr double kBack = 0.5;      // their motion back onto the bridge
}  // namespace

SympatheticStrings::SympatheticStrings(const Timbre& timbre, double playedHz) {
  for (int i = 0; i < kStringCount; ++i) {
    double hz = midiToHz(stringMidi(i));
    if (playedHz > 0 && std::fabs(1200.0 * std::log2(hz / playedHz)) < 30.0) continue;
    StringSpec s = stringSpec(timbre, hz);
    strings_.emplace_back(LoopDesign{hz, s.t60, s.t60Third, s.inharmonicity, {}, 0.0});
  }
}

double SympatheticStrings::process(double bridge) {
  double sum = 0;
  for (auto& s : strings_) sum += s.step(kDrive * bridge);
  return kBack * sum;
}

}  // namespace synth
