// Measurements of a tremolo loop: where its strokes fall, how evenly (interval jitter), how their levels
// vary, and how alike one stroke is to the next (so copied strokes show).
#pragma once
#include <cstddef>
#include <vector>

namespace synth {

struct TremoloMetrics {
  std::vector<size_t> onsets;  // sample of each stroke's attack
  double strokesPerSecond = 0;
  double jitterPercent = 0;    // standard deviation of the intervals over their mean
  double levelSpreadDb = 0;    // standard deviation of the strokes' RMS levels
  double correlationMean = 0;  // stroke against the next: largest |normalised correlation| within +-1.5 ms
  double correlationMax = 0;
};

TremoloMetrics measureTremolo(const std::vector<float>& x, int rate);

}  // namespace synth
