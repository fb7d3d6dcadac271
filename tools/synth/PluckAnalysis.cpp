// Pluck measurements. Partials are located on a Blackman-Harris-windowed second and a half after the
// attack; levels are tracked with short Hann frames; the decay line is fitted by least squares.
#include "PluckAnalysis.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "Dsp.h"
#include "PitchAnalysis.h"
#include "Spectrum.h"

namespace synth {

namespace {
double db(double power) { return 10.0 * std::log10(std::max(power, 1e-30)); }

std::vector<double> windowed(const std::vector<float>& x, size_t from, size_t n, const std::vector<double>& w) {
  std::vector<double> out(n, 0.0);
  for (size_t i = 0; i < n && from + i < x.size(); ++i) out[i] = x[from + i] * w[i];
  return out;
}

// Magnitude-weighted mean frequency of a 50 ms Hann frame from `from`, 30 Hz .. 16 kHz.
double centroid(const std::vector<float>& x, int rate, size_t from) {
  size_t n = (size_t)(0.05 * rate);
  std::vector<double> p = powerSpectrum(windowed(x, from, n, hannWindow(n)), 4096);
  double binHz = (double)rate / 4096, num = 0, den = 0;
  for (size_t k = 0; k < p.size(); ++k) {
    double f = k * binHz;
    if (f < 30 || f > 16000) continue;
    double m = std::sqrt(p[k]);
    num += f * m;
    den += m;
  }
  return den > 0 ? num / den : 0;
}

// Largest RMS over 2 ms frames (0.5 ms hop) of `x` whose start lies in [from, to).
double peakRms(const std::vector<double>& x, int rate, size_t from, size_t to) {
  size_t frame = (size_t)(0.002 * rate), hop = std::max<size_t>(1, frame / 4);
  double best = 0;
  for (size_t a = from; a < to && a + frame <= x.size(); a += hop) {
    double s = 0;
    for (size_t i = a; i < a + frame; ++i) s += x[i] * x[i];
    best = std::max(best, std::sqrt(s / frame));
  }
  return best;
}

}  // namespace

bool fitInharmonicity(const std::vector<int>& n, const std::vector<double>& hz, double& f0, double& b) {
  size_t m = n.size();
  if (m < 3) return false;
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (size_t i = 0; i < m; ++i) {
    double xv = (double)n[i] * n[i], yv = std::pow(hz[i] / n[i], 2);
    sx += xv;
    sy += yv;
    sxx += xv * xv;
    sxy += xv * yv;
  }
  double slope = (m * sxy - sx * sy) / (m * sxx - sx * sx);
  double intercept = (sy - slope * sx) / m;
  if (intercept <= 0) return false;
  f0 = std::sqrt(intercept);
  b = slope / intercept;
  return true;
}

size_t findOnset(const std::vector<float>& x) {
  float peak = 0;
  for (float v : x) peak = std::max(peak, std::fabs(v));
  for (size_t i = 0; i < x.size(); ++i)
    if (std::fabs(x[i]) >= 0.02f * peak) return i;
  return 0;
}

std::vector<double> trackLevel(const std::vector<float>& x, int rate, size_t from, double hz, double seconds,
                               std::vector<double>& times) {
  size_t frame = (size_t)std::max(6.0 * rate / hz, 0.03 * rate), hop = (size_t)(0.01 * rate);
  std::vector<double> w = hannWindow(frame), levels;
  times.clear();
  size_t end = std::min(x.size(), from + (size_t)(seconds * rate));
  for (size_t a = from; a + frame <= end; a += hop) {
    levels.push_back(db(toneMagnitude(windowed(x, a, frame, w), hz, rate)));
    times.push_back((a - from + frame / 2.0) / rate);
  }
  return levels;
}

bool fitDecay(const std::vector<double>& t, const std::vector<double>& level, double floorDb, double& slope,
              double& residual) {
  if (level.empty()) return false;
  double top = *std::max_element(level.begin(), level.end());
  size_t m = 0;
  while (m < level.size() && level[m] > top - floorDb) ++m;
  if (m < 20) return false;
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (size_t i = 0; i < m; ++i) {
    sx += t[i];
    sy += level[i];
    sxx += t[i] * t[i];
    sxy += t[i] * level[i];
  }
  slope = (m * sxy - sx * sy) / (m * sxx - sx * sx);
  double intercept = (sy - slope * sx) / m, ss = 0;
  for (size_t i = 0; i < m; ++i) ss += std::pow(level[i] - (intercept + slope * t[i]), 2);
  residual = std::sqrt(ss / m);
  return true;
}

PluckMetrics measurePluck(const std::vector<float>& x, int rate) {
  PluckMetrics r;
  const size_t onset = findOnset(x);
  PitchResult pitch = measureFundamental(x, rate, (double)onset / rate + 0.25, 2.0);
  if (!pitch.found) return r;
  r.found = true;
  double f0 = pitch.hz;

  // Partials on [onset + 0.1 s, + 1.5 s], each searched near the stretched series fitted so far.
  const size_t from = onset + (size_t)(0.1 * rate);
  const size_t span = std::min((size_t)(1.5 * rate), x.size() > from ? x.size() - from : 0);
  std::vector<double> xw = windowed(x, from, span, blackmanHarrisWindow(span));
  const size_t nfft = powerOfTwoAtLeast(2 * span);
  std::vector<double> power = powerSpectrum(xw, nfft);
  std::vector<int> partN;
  std::vector<double> partHz;
  double fitF0 = f0, b = 0, strongest = -1e300;
  const int maxN = std::min(kMaxFittedPartial, (int)(6000.0 / f0));
  for (int n = 1; n <= maxN; ++n) {
    double expect = n * fitF0 * std::sqrt(1 + b * n * n);
    double hz = refinePeak(xw, power, nfft, expect - 0.25 * f0, expect + 0.25 * f0, rate);
    double level = db(toneMagnitude(xw, hz, rate));
    strongest = std::max(strongest, level);
    if (level < strongest - 60) continue;
    partN.push_back(n);
    partHz.push_back(hz);
    double f, bb;
    if (fitInharmonicity(partN, partHz, f, bb)) {
      fitF0 = f;
      b = bb;
    }
  }
  r.inharmonicity = b;
  r.partialsFitted = (int)partN.size();
  r.f0 = f0;

  // Decay of the fundamental and the third partial from 0.1 s to 3 s (or the file's last 0.6 s).
  const double fitSeconds = std::min(2.9, (double)(x.size() - std::min(x.size(), from)) / rate - 0.6);
  double f3 = 3 * fitF0 * std::sqrt(1 + 9 * b);
  for (size_t k = 0; k < partN.size(); ++k)
    if (partN[k] == 3) f3 = partHz[k];
  std::vector<double> t, level;
  double slope = 0, residual = 0;
  level = trackLevel(x, rate, from, f0, fitSeconds, t);
  if (fitDecay(t, level, 50, slope, residual)) {
    r.fitResidualDb = residual;
    r.t60Fundamental = slope < 0 ? -60.0 / slope : 99;
  }
  level = trackLevel(x, rate, from, f3, fitSeconds, t);
  if (fitDecay(t, level, 50, slope, residual)) r.t60Third = slope < 0 ? -60.0 / slope : 99;

  r.centroidAttack = centroid(x, rate, onset);
  r.centroidLate = centroid(x, rate, onset + (size_t)(0.475 * rate));

  // Pick: the band above 5 kHz (fourth-order high-pass) around the attack.
  const size_t lead = std::min(onset, (size_t)(0.005 * rate)), a0 = onset - lead;
  const size_t len = std::min(x.size() - a0, (size_t)(0.155 * rate));
  Biquad h1 = Biquad::highPass(5000, 0.5412, rate), h2 = Biquad::highPass(5000, 1.3066, rate);
  std::vector<double> full(len), high(len);
  for (size_t i = 0; i < len; ++i) {
    full[i] = x[a0 + i];
    high[i] = h2.process(h1.process(full[i]));
  }
  const size_t ms = (size_t)(0.001 * rate);
  double attack = peakRms(full, rate, lead, lead + 100 * ms);
  double pick = peakRms(high, rate, lead > 2 * ms ? lead - 2 * ms : 0, lead + 30 * ms);
  double late = 0;
  size_t lateFrom = lead + 100 * ms;
  for (size_t i = lateFrom; i < len; ++i) late += high[i] * high[i];
  late = std::sqrt(late / std::max<size_t>(1, len - lateFrom));
  r.pickDb = 20 * std::log10(std::max(pick, 1e-12) / std::max(attack, 1e-12));
  r.pickBurstDb = 20 * std::log10(std::max(pick, 1e-12) / std::max(late, 1e-12));

  // Glide: the first partial above 250 Hz (so that 60 ms hold enough cycles) just after the attack,
  // against the same partial from 0.3 s to 1.3 s.
  const int h = std::max(1, (int)std::ceil(250.0 / f0));
  const double fh = h * fitF0 * std::sqrt(1 + b * h * h);
  auto partialAt = [&](size_t from, size_t n) {
    std::vector<double> w = windowed(x, from, n, blackmanHarrisWindow(n));
    size_t size = powerOfTwoAtLeast(4 * n);
    return refinePeak(w, powerSpectrum(w, size), size, 0.97 * fh, 1.03 * fh, rate);
  };
  const size_t attackAt = onset + (size_t)(0.015 * rate), settledAt = onset + (size_t)(0.3 * rate);
  if (settledAt + (size_t)rate < x.size())
    r.glideCents = 1200 * std::log2(partialAt(attackAt, (size_t)(0.06 * rate)) / partialAt(settledAt, (size_t)rate));
  return r;
}

std::vector<PartialLevel> partialLevels(const std::vector<float>& x, int rate, double f0, double inharmonicity) {
  const size_t onset = findOnset(x), frame = 8192, hop = 4096;
  size_t end = std::min(x.size(), onset + (size_t)(3.0 * rate));
  if (x.size() > (size_t)(3.6 * rate)) end = std::min(end, x.size() - (size_t)(0.6 * rate));
  std::vector<double> w = hannWindow(frame), avg(frame / 2 + 1, 0.0);
  for (size_t a = onset; a + frame <= end; a += hop) {
    std::vector<double> p = powerSpectrum(windowed(x, a, frame, w), frame);
    for (size_t k = 0; k < p.size(); ++k) avg[k] += p[k];
  }
  const double binHz = (double)rate / frame;
  std::vector<double> hz, level;
  for (int n = 1;; ++n) {
    double f = n * f0 * std::sqrt(1 + inharmonicity * n * n);
    if (f > 5000.0 || f / binHz + 3 >= avg.size()) break;
    size_t centre = (size_t)std::lround(f / binHz);
    double top = 0;
    for (size_t k = centre - std::min<size_t>(centre, 3); k <= centre + 3; ++k) top = std::max(top, avg[k]);
    hz.push_back(f);
    level.push_back(db(top));
  }
  std::vector<PartialLevel> out;
  if (hz.size() < 2) return out;
  // The trend: the mean level of the note's partials within half an octave (those within 60 dB of the
  // strongest).
  const double strongest = *std::max_element(level.begin(), level.end());
  for (size_t i = 0; i < hz.size(); ++i) {
    if (level[i] < strongest - 60) continue;
    double sum = 0;
    int count = 0;
    for (size_t j = 0; j < hz.size(); ++j) {
      if (level[j] < strongest - 60 || std::fabs(std::log2(hz[j] / hz[i])) > 0.5) continue;
      sum += level[j];
      ++count;
    }
    out.push_back({hz[i], level[i] - sum / count});
  }
  return out;
}

BodyPeaks notePeaks(const std::vector<PartialLevel>& levels) {
  BodyPeaks out;
  for (size_t i = 0; i < levels.size(); ++i) {
    double r = levels[i].residualDb;
    bool over = (i == 0 || r > levels[i - 1].residualDb) && (i + 1 == levels.size() || r > levels[i + 1].residualDb);
    if (over && r >= 3.0) {
      out.hz.push_back(levels[i].hz);
      out.prominenceDb.push_back(r);
    }
  }
  return out;
}

BodyPeaks pooledPeaks(const std::vector<PartialLevel>& levels) {
  const int bands = (int)std::floor(12 * std::log2(5000.0 / 60.0)) + 1;
  std::vector<double> sum(bands, 0.0), band(bands, 0.0);
  std::vector<int> count(bands, 0);
  for (const auto& l : levels) {
    int b = (int)std::floor(12 * std::log2(l.hz / 60.0));
    if (b < 0 || b >= bands) continue;
    sum[b] += l.residualDb;
    ++count[b];
  }
  for (int b = 0; b < bands; ++b) band[b] = count[b] ? sum[b] / count[b] : 0.0;
  BodyPeaks out;
  for (int b = 1; b + 1 < bands; ++b) {
    if (count[b] < 2 || band[b] < 2.0 || band[b] <= band[b - 1] || band[b] <= band[b + 1]) continue;
    out.hz.push_back(60.0 * std::pow(2.0, (b + 0.5) / 12.0));
    out.prominenceDb.push_back(band[b]);
  }
  return out;
}

}  // namespace synth
