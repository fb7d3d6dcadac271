// Stroke onsets: the spectral flux above 2 kHz (each stroke's bright attack dominates it) gives the stroke
// period and each stroke's frame; the steepest rise of the energy above 3 kHz near it gives its sample.
#include "TremoloAnalysis.h"

#include <algorithm>
#include <cmath>

#include "Dsp.h"
#include "Spectrum.h"

namespace synth {

namespace {
double meanOf(const std::vector<double>& v) {
  double s = 0;
  for (double x : v) s += x;
  return v.empty() ? 0 : s / v.size();
}

double spreadOf(const std::vector<double>& v) {
  double m = meanOf(v), s = 0;
  for (double x : v) s += (x - m) * (x - m);
  return v.size() > 1 ? std::sqrt(s / (v.size() - 1)) : 0;
}

// Largest |normalised correlation| of x[a..a+n) with x[b+lag..b+lag+n) for |lag| <= maxLag.
double bestCorrelation(const std::vector<float>& x, size_t a, size_t b, size_t n, int maxLag) {
  double best = 0;
  for (int lag = -maxLag; lag <= maxLag; ++lag) {
    long bb = (long)b + lag;
    if (bb < 0 || (size_t)bb + n > x.size() || a + n > x.size()) continue;
    double sab = 0, saa = 0, sbb = 0;
    for (size_t i = 0; i < n; ++i) {
      double u = x[a + i], v = x[bb + i];
      sab += u * v;
      saa += u * u;
      sbb += v * v;
    }
    if (saa > 0 && sbb > 0) best = std::max(best, std::fabs(sab) / std::sqrt(saa * sbb));
  }
  return best;
}
}  // namespace

TremoloMetrics measureTremolo(const std::vector<float>& x, int rate) {
  TremoloMetrics m;
  // Coarse onset strength: spectral flux above 2 kHz (rises of the magnitude spectrum of 1024-point frames,
  // longer than the lowest string's period), smoothed over 15 ms so the string's own cycle does not show.
  const size_t frame = 1024, hop = 128;
  if (x.size() < 40 * frame) return m;
  std::vector<double> w = hannWindow(frame), flux, prev;
  const size_t firstBin = (size_t)(2000.0 * frame / rate);
  for (size_t a = 0; a + frame <= x.size(); a += hop) {
    std::vector<double> seg(frame);
    for (size_t i = 0; i < frame; ++i) seg[i] = x[a + i] * w[i];
    std::vector<double> p = powerSpectrum(seg, frame);
    for (auto& v : p) v = std::sqrt(v);
    double f = 0;
    for (size_t k = firstBin; k < p.size() && !prev.empty(); ++k) f += std::max(0.0, p[k] - prev[k]);
    flux.push_back(f);
    prev = p;
  }
  std::vector<double> raw = flux;
  for (size_t i = 0; i < flux.size(); ++i) {
    double sum = 0;
    int count = 0;
    for (size_t j = i >= 2 ? i - 2 : 0; j <= i + 2 && j < raw.size(); ++j, ++count) sum += raw[j];
    flux[i] = sum / count;
  }
  const double framesPerSecond = (double)rate / hop, mean = meanOf(flux);
  // Stroke period: the strongest local maximum of the flux's autocorrelation, 8 to 25 strokes a second.
  const size_t minLag = (size_t)(framesPerSecond / 25), maxLag = (size_t)(framesPerSecond / 8);
  std::vector<double> autocorr(maxLag + 2, 0.0);
  for (size_t lag = minLag - 1; lag <= maxLag + 1; ++lag) {
    double c = 0;
    for (size_t i = 0; i + lag < flux.size(); ++i) c += (flux[i] - mean) * (flux[i + lag] - mean);
    autocorr[lag] = c / (double)(flux.size() - lag);
  }
  size_t period = 0;
  for (size_t lag = minLag; lag <= maxLag; ++lag)
    if (autocorr[lag] >= autocorr[lag - 1] && autocorr[lag] >= autocorr[lag + 1] &&
        (period == 0 || autocorr[lag] > autocorr[period]))
      period = lag;
  if (period == 0) return m;
  // First stroke: the strongest flux of the first period; then the strongest within +-20% of the next.
  size_t at = std::max_element(flux.begin(), flux.begin() + period) - flux.begin();
  std::vector<size_t> frames{at};
  while (true) {
    size_t lo = at + period * 8 / 10, hi = at + period * 12 / 10;
    if (hi >= flux.size()) break;
    at = std::max_element(flux.begin() + lo, flux.begin() + hi + 1) - flux.begin();
    frames.push_back(at);
  }
  // A window past the last stroke finds only ringing: keep frames with at least a quarter of the median flux.
  std::vector<double> peaks;
  for (size_t f : frames) peaks.push_back(flux[f]);
  std::nth_element(peaks.begin(), peaks.begin() + peaks.size() / 2, peaks.end());
  const double weakest = 0.25 * peaks[peaks.size() / 2];
  frames.erase(std::remove_if(frames.begin(), frames.end(), [&](size_t f) { return flux[f] < weakest; }), frames.end());
  // Fine: the 1 ms rises of the energy above 3 kHz within 8 ms of the frame's centre.
  Biquad h1 = Biquad::highPass(3000, 0.5412, rate), h2 = Biquad::highPass(3000, 1.3066, rate);
  std::vector<double> high(x.size());
  for (size_t i = 0; i < x.size(); ++i) high[i] = h2.process(h1.process(x[i]));
  const size_t ms = (size_t)(0.001 * rate);
  auto energy = [&](size_t from) {
    double e = 0;
    for (size_t i = from; i < from + ms && i < high.size(); ++i) e += high[i] * high[i];
    return e;
  };
  for (size_t f : frames) {
    size_t centre = f * hop + frame / 2;
    size_t from = centre > 9 * ms ? centre - 8 * ms : ms, to = std::min(centre + 8 * ms, x.size() - ms - 1);
    std::vector<double> rise;
    for (size_t i = from; i <= to; i += ms / 4) rise.push_back(energy(i) - energy(i - ms));
    if (rise.empty()) continue;
    // The earliest rise of at least half the steepest: where the nail first meets the string.
    double top = *std::max_element(rise.begin(), rise.end());
    size_t first = 0;
    while (rise[first] < 0.5 * top) ++first;
    m.onsets.push_back(from + first * (ms / 4));
  }
  if (m.onsets.size() < 4) return m;

  std::vector<double> intervals, levels, corr;
  for (size_t k = 0; k + 1 < m.onsets.size(); ++k) intervals.push_back((double)(m.onsets[k + 1] - m.onsets[k]));
  m.strokesPerSecond = rate / meanOf(intervals);
  m.jitterPercent = 100.0 * spreadOf(intervals) / meanOf(intervals);
  const size_t shortest = (size_t)*std::min_element(intervals.begin(), intervals.end());
  const size_t n = shortest * 8 / 10;
  const size_t back = std::min<size_t>(m.onsets[0], (size_t)(0.001 * rate));
  for (size_t k = 0; k + 1 < m.onsets.size(); ++k) {
    size_t a = m.onsets[k] - back, b = m.onsets[k + 1] - back;
    double s = 0;
    for (size_t i = a; i < a + n; ++i) s += (double)x[i] * x[i];
    levels.push_back(10 * std::log10(std::max(s / n, 1e-20)));
    if (b + n <= x.size()) corr.push_back(bestCorrelation(x, a, b, n, (int)(0.0015 * rate)));
  }
  m.levelSpreadDb = spreadOf(levels);
  m.correlationMean = meanOf(corr);
  m.correlationMax = corr.empty() ? 0 : *std::max_element(corr.begin(), corr.end());
  return m;
}

}  // namespace synth
