// Sample-to-sample steps of a rendered signal, for tests that look for clicks: a jump larger than
// the signal's own largest steps. Header only.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace engine {
namespace testing {

// Largest |x[n] - x[n - 1]| for n in [begin, end), clipped to the signal.
inline double largestStep(const std::vector<float>& x, size_t begin, size_t end) {
  double most = 0;
  for (size_t n = std::max<size_t>(begin, 1); n < end && n < x.size(); ++n)
    most = std::max(most, std::fabs(static_cast<double>(x[n]) - x[n - 1]));
  return most;
}

}  // namespace testing
}  // namespace engine
