// The harmonic (fanyin) of a string: plucked while a finger touches it at its middle, so only the
// even partials ring on: a soft, bell-like tone an octave above the open string.
#pragma once
#include <vector>

#include "Timbre.h"

namespace synth {

// One harmonic of string 0..20 in `timbre`, mono at kSampleRate, levelled like the plucks.
std::vector<float> renderHarmonic(const Timbre& timbre, int string);

}  // namespace synth
