// Measures how well a decoded loop wraps: the step and the curvature across the wrap (last sample
// to first) against the same quantities inside the file, and the levels of its start and end.
#pragma once
#include <vector>

namespace synth {

struct LoopMetrics {
  double wrapStep = 0;  // |x[0] - x[N-1]|
  double stepP999 = 0;  // 99.9th percentile of |x[n] - x[n-1]| inside the file
  double stepMax = 0;
  double wrapCurvature = 0;  // largest |x[n+1] - 2x[n] + x[n-1]| over the two triples that span the wrap
  double curvatureP999 = 0;
  double startDb = 0;  // RMS level (dBFS) of the first `windowSeconds`
  double endDb = 0;    // RMS level (dBFS) of the last `windowSeconds`
};

LoopMetrics measureLoop(const std::vector<float>& x, int sampleRate, double windowSeconds = 0.3);

}  // namespace synth
