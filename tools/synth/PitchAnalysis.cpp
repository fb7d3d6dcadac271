// Pitch measurement for the sample checks. The coarse stage picks the first strong dip of the
// normalised difference function (so an octave is not mistaken); the fine stage maximises the
// magnitude of a Blackman-Harris-windowed DFT near that frequency by golden-section search.
#include "PitchAnalysis.h"

#include <algorithm>
#include <cmath>

#include "Spectrum.h"

namespace synth {

namespace {
constexpr double kPi = 3.14159265358979323846;

double coarsePeriod(const std::vector<double>& x, int minLag, int maxLag) {
  int w = std::min<int>((int)x.size() - maxLag - 1, 8192);
  if (w < 2 * maxLag / 3 || minLag < 2) return 0;
  std::vector<double> d(maxLag + 2, 0.0);
  for (int lag = 1; lag <= maxLag + 1; ++lag) {
    double s = 0;
    for (int i = 0; i < w; ++i) {
      double e = x[i] - x[i + lag];
      s += e * e;
    }
    d[lag] = s;
  }
  // Cumulative-mean normalisation: values well below 1 mark periodicity.
  std::vector<double> nd(maxLag + 2, 1.0);
  double run = 0;
  for (int lag = 1; lag <= maxLag + 1; ++lag) {
    run += d[lag];
    nd[lag] = run > 0 ? d[lag] * lag / run : 1.0;
  }
  for (int lag = minLag; lag <= maxLag; ++lag) {
    if (nd[lag] < 0.2) {
      while (lag + 1 <= maxLag && nd[lag + 1] < nd[lag]) ++lag;
      return lag;
    }
  }
  int best = minLag;
  for (int lag = minLag; lag <= maxLag; ++lag)
    if (nd[lag] < nd[best]) best = lag;
  return nd[best] < 0.6 ? best : 0;
}

}  // namespace

PitchResult measureFundamental(const std::vector<float>& x, int sampleRate, double startSeconds, double spanSeconds,
                               double minHz, double maxHz) {
  PitchResult r;
  size_t start = (size_t)(startSeconds * sampleRate);
  size_t span = (size_t)(spanSeconds * sampleRate);
  if (sampleRate <= 0 || x.size() <= start + 1024) return r;
  span = std::min(span, x.size() - start);
  std::vector<double> seg(x.begin() + start, x.begin() + start + span);

  double lag = coarsePeriod(seg, (int)(sampleRate / maxHz), (int)(sampleRate / minHz));
  if (lag <= 0) return r;
  double guess = sampleRate / lag;

  const size_t n = seg.size();
  std::vector<double> xw = blackmanHarrisWindow(n);
  for (size_t i = 0; i < n; ++i) xw[i] *= seg[i];
  // Scan +-4% around the guess, then refine the best cell.
  double lo = guess * 0.96, hi = guess * 1.04;
  int steps = 160;
  double bestHz = guess, bestMag = -1;
  for (int k = 0; k <= steps; ++k) {
    double f = lo + (hi - lo) * k / steps;
    double m = toneMagnitude(xw, f, sampleRate);
    if (m > bestMag) {
      bestMag = m;
      bestHz = f;
    }
  }
  const double cell = (hi - lo) / steps;
  r.hz = strongestBetween(xw, bestHz - cell, bestHz + cell, sampleRate, 60);
  r.found = true;
  return r;
}

double centsFromMidi(double hz, double midi) {
  double ref = 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
  return 1200.0 * std::log2(hz / ref);
}

}  // namespace synth
