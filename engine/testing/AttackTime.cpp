// Sliding 1 ms RMS over a rendered signal and the first window near the loudest one.
// A running sum in double keeps the windows exact to well below the depths asked for.
#include "engine/testing/AttackTime.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace testing {

std::vector<double> windowRms(const std::vector<float>& x, size_t window) {
  std::vector<double> out;
  if (window == 0 || x.size() < window) return out;
  out.reserve(x.size() - window + 1);
  double sum = 0.0;
  for (size_t i = 0; i < x.size(); ++i) {
    sum += static_cast<double>(x[i]) * x[i];
    if (i >= window) sum -= static_cast<double>(x[i - window]) * x[i - window];
    if (i + 1 >= window) out.push_back(std::sqrt(std::max(0.0, sum) / static_cast<double>(window)));
  }
  return out;
}

long long attackFrame(const std::vector<float>& x, int rate, size_t from, double depthDb) {
  if (from >= x.size()) return -1;
  const std::vector<float> tail(x.begin() + static_cast<long>(from), x.end());
  const std::vector<double> rms = windowRms(tail, static_cast<size_t>(std::max(1, rate / 1000)));
  if (rms.empty()) return -1;
  const double loudest = *std::max_element(rms.begin(), rms.end());
  if (!(loudest > 0.0)) return -1;
  const double level = loudest * std::pow(10.0, -depthDb / 20.0);
  for (size_t i = 0; i < rms.size(); ++i) {
    if (rms[i] >= level) return static_cast<long long>(from + i);
  }
  return -1;
}

}  // namespace testing
}  // namespace engine
