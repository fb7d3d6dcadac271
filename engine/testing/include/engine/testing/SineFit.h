// Least-squares fit of a sinusoid of known frequency plus offset to a rendered signal: the audio
// tests' and benchmarks' measure of resampling and mixing quality.
#pragma once

#include <cstddef>
#include <vector>

namespace engine {
namespace testing {

// Fit over samples [begin, end) of `x` (sampled at `rate`): signal-to-residual in dB; the fitted
// amplitude goes to `amplitude` when given.
double sineSnrDb(const std::vector<float>& x, int rate, double hz, size_t begin, size_t end,
                 double* amplitude = nullptr);

}  // namespace testing
}  // namespace engine
