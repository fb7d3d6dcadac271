// Measures the fundamental of a recorded note: a coarse period estimate from the normalised
// difference function, refined to a small fraction of a cent on the windowed spectrum's peak.
#pragma once
#include <vector>

namespace synth {

struct PitchResult {
  bool found = false;
  double hz = 0;
};

// Fundamental of `x` (mono, `sampleRate`) between `minHz` and `maxHz`, analysed from `startSeconds`
// over at most `spanSeconds`.
PitchResult measureFundamental(const std::vector<float>& x, int sampleRate, double startSeconds = 0.25,
                               double spanSeconds = 2.0, double minHz = 40.0, double maxHz = 2000.0);

// Deviation of `hz` from MIDI note `midi` in cents (A4 = 440 Hz).
double centsFromMidi(double hz, double midi);

}  // namespace synth
