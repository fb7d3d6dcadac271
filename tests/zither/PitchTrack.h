// Pitch analysis of rendered sound for the instrument tests: the fundamental of a stretch of signal
// (YIN), a pitch track over time, and the mixed-down mono signal of an offline render.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

// Fundamental of a mono signal by the cumulative-mean-normalised difference (YIN), with parabolic
// refinement of the chosen lag. 0 when no period is found.
inline double fundamentalHz(const std::vector<float>& x, int rate, double minHz, double maxHz) {
  const int maxLag = static_cast<int>(rate / minHz) + 2;
  const int minLag = std::max(2, static_cast<int>(rate / maxHz));
  const int window = static_cast<int>(x.size()) - maxLag - 1;
  if (window < 1024) return 0;
  std::vector<double> d(maxLag + 1, 0.0), cmnd(maxLag + 1, 1.0);
  for (int lag = 1; lag <= maxLag; ++lag) {
    double sum = 0;
    for (int j = 0; j < window; ++j) {
      const double diff = x[j] - x[j + lag];
      sum += diff * diff;
    }
    d[lag] = sum;
  }
  double running = 0;
  for (int lag = 1; lag <= maxLag; ++lag) {
    running += d[lag];
    cmnd[lag] = running > 0 ? d[lag] * lag / running : 1.0;
  }
  int best = -1;
  for (int lag = minLag; lag < maxLag; ++lag) {
    if (cmnd[lag] < 0.15) {
      while (lag + 1 < maxLag && cmnd[lag + 1] < cmnd[lag]) ++lag;
      best = lag;
      break;
    }
  }
  if (best < 0) return 0;
  const double a = cmnd[best - 1], b = cmnd[best], c = cmnd[best + 1];
  const double denominator = a - 2 * b + c;
  const double shift = denominator != 0 ? 0.5 * (a - c) / denominator : 0;
  return rate / (best + shift);
}

// Fundamental every `hop` samples over windows of `window` samples starting at `from`.
inline std::vector<double> pitchTrack(const std::vector<float>& x, int rate, size_t from, size_t window, size_t hop,
                                      double minHz, double maxHz) {
  std::vector<double> out;
  for (size_t at = from; at + window <= x.size(); at += hop) {
    out.push_back(
        fundamentalHz(std::vector<float>(x.begin() + static_cast<long>(at), x.begin() + static_cast<long>(at + window)),
                      rate, minHz, maxHz));
  }
  return out;
}

inline double centsBetween(double hz, double reference) { return 1200.0 * std::log2(hz / reference); }

// Left plus right of interleaved stereo.
inline std::vector<float> monoOf(const std::vector<float>& stereo) {
  std::vector<float> mono(stereo.size() / 2);
  for (size_t f = 0; f < mono.size(); ++f) mono[f] = stereo[2 * f] + stereo[2 * f + 1];
  return mono;
}
