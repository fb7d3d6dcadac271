// Wrap and level measurements for looping files (tremolo and music loops).
// Percentiles rather than maxima, so that a wrap is judged against the file's ordinary motion.
#include "LoopAnalysis.h"

#include <algorithm>
#include <cmath>

namespace synth {

namespace {
double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  size_t k = std::min(v.size() - 1, (size_t)(p * (v.size() - 1)));
  std::nth_element(v.begin(), v.begin() + k, v.end());
  return v[k];
}

double rmsDb(const std::vector<float>& x, size_t from, size_t count) {
  double s = 0;
  for (size_t i = from; i < from + count; ++i) s += (double)x[i] * x[i];
  return 10.0 * std::log10(std::max(s / std::max<size_t>(count, 1), 1e-20));
}
}  // namespace

LoopMetrics measureLoop(const std::vector<float>& x, int sampleRate, double windowSeconds) {
  LoopMetrics m;
  const size_t n = x.size();
  if (n < 4) return m;
  std::vector<double> steps, curves;
  steps.reserve(n);
  curves.reserve(n);
  for (size_t i = 1; i < n; ++i) steps.push_back(std::fabs((double)x[i] - x[i - 1]));
  for (size_t i = 1; i + 1 < n; ++i) curves.push_back(std::fabs((double)x[i + 1] - 2.0 * x[i] + x[i - 1]));
  m.stepMax = *std::max_element(steps.begin(), steps.end());
  m.stepP999 = percentile(steps, 0.999);
  m.curvatureP999 = percentile(curves, 0.999);
  m.wrapStep = std::fabs((double)x[0] - x[n - 1]);
  m.wrapCurvature =
      std::max(std::fabs((double)x[0] - 2.0 * x[n - 1] + x[n - 2]), std::fabs((double)x[1] - 2.0 * x[0] + x[n - 1]));
  size_t w = std::min(n / 2, (size_t)(windowSeconds * sampleRate));
  m.startDb = rmsDb(x, 0, w);
  m.endDb = rmsDb(x, n - w, w);
  return m;
}

}  // namespace synth
