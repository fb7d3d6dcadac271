// The sine fit: normal equations of x ~ a sin + b cos + c, solved by elimination, then the energy
// of the fit against the energy of what it leaves.
#include "engine/testing/SineFit.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace testing {
namespace {
constexpr double kTwoPi = 2.0 * 3.14159265358979323846;
}  // namespace

double sineSnrDb(const std::vector<float>& x, int rate, double hz, size_t begin, size_t end, double* amplitude) {
  double m[3][4] = {};
  for (size_t i = begin; i < end; ++i) {
    const double w = kTwoPi * hz * static_cast<double>(i) / rate;
    const double basis[3] = {std::sin(w), std::cos(w), 1.0};
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) m[r][c] += basis[r] * basis[c];
      m[r][3] += basis[r] * x[i];
    }
  }
  for (int p = 0; p < 3; ++p) {
    for (int r = p + 1; r < 3; ++r) {
      const double f = m[r][p] / m[p][p];
      for (int c = p; c < 4; ++c) m[r][c] -= f * m[p][c];
    }
  }
  double coef[3];
  for (int r = 2; r >= 0; --r) {
    double s = m[r][3];
    for (int c = r + 1; c < 3; ++c) s -= m[r][c] * coef[c];
    coef[r] = s / m[r][r];
  }
  double signal = 0.0, noise = 0.0;
  for (size_t i = begin; i < end; ++i) {
    const double w = kTwoPi * hz * static_cast<double>(i) / rate;
    const double fit = coef[0] * std::sin(w) + coef[1] * std::cos(w) + coef[2];
    signal += fit * fit;
    noise += (x[i] - fit) * (x[i] - fit);
  }
  if (amplitude) *amplitude = std::hypot(coef[0], coef[1]);
  return 10.0 * std::log10(signal / std::max(noise, 1e-30));
}

}  // namespace testing
}  // namespace engine
