// The open strings of the instrument that are not played: the bridge's motion drives them weakly, and
// whatever of it falls near their partials rings on as the halo of a real instrument.
#pragma once
#include <vector>

#include "StringLoop.h"
#include "Timbre.h"

namespace synth {

class SympatheticStrings {
 public:
  // The 21 open strings in key D, less any within 30 cents of `playedHz` (0: none left out).
  SympatheticStrings(const Timbre& timbre, double playedHz);
  // Takes the bridge force; returns what the open strings add to it.
  double process(double bridge);

 private:
  std::vector<StringLoop> strings_;
};

}  // namespace synth
