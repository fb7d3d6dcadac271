// YIN over the newest 21 ms plus the longest period, then the fundamental partial's frequency from
// the phase it turns between two Blackman-Harris windows (eight periods or 40 ms long, two periods
// or 20 ms apart): the period alone is pulled sharp by a string's stretched upper partials, the
// partial itself is not.
#include "tuner/PitchDetector.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kWindowSeconds = 0.0213;       // the difference function's sum: 1024 samples at 48 kHz
constexpr double kRefinePeriods = 8;            // each refining window is at least this many periods
constexpr double kRefineSeconds = 0.04;         // ... and at least this long, against noise
constexpr double kLongestRefineSeconds = 0.25;  // grown to this as the string sounds on: a steadier needle
constexpr double kRefineHopPeriods = 2;         // the second one starts at least this much later
constexpr double kRefineHopSeconds = 0.02;      // ... or this, up to kLongestHopPeriods
constexpr double kLongestHopPeriods = 10;       // the turn is read unambiguously within f / 20
constexpr double kSameStringOctaves = 0.04;     // a ringing tone this close is the same string (a half tone is 0.083)
constexpr double kMainLobeOctaves = 0.6;        // beyond, the window keeps a ringing tone out by itself
// A period near the expected one: within a major third either way.
constexpr double kExpectedLow = 0.79, kExpectedHigh = 1.26;

// Blackman-Harris (four terms): side lobes below -92 dB, so a neighbouring partial eight bins
// away leaves the fundamental's phase alone.
constexpr double kA0 = 0.35875, kA1 = 0.48829, kA2 = 0.14128, kA3 = 0.01168;

struct Phasor {
  double re = 0, im = 0;
};

// sum over n of w[n] x[n] e^(-i omega n), n = 0..length-1 (x null: 1 throughout); cosines by
// rotation, no table.
Phasor windowedSum(const float* x, size_t length, double omega) {
  const double step = 2 * kPi / static_cast<double>(length - 1);
  const double c1 = std::cos(step), s1 = std::sin(step);
  const double cw = std::cos(omega), sw = std::sin(omega);
  double wc = 1, ws = 0;  // cos, sin of step * n
  double pc = 1, ps = 0;  // e^(-i omega n)
  Phasor sum;
  for (size_t n = 0; n < length; ++n) {
    const double c2 = 2 * wc * wc - 1;
    const double c3 = wc * (4 * wc * wc - 3);
    const double w = kA0 - kA1 * wc + kA2 * c2 - kA3 * c3;
    const double v = x != nullptr ? w * x[n] : w;
    sum.re += v * pc;
    sum.im -= v * ps;
    const double nwc = wc * c1 - ws * s1;
    ws = ws * c1 + wc * s1;
    wc = nwc;
    const double npc = pc * cw - ps * sw;
    ps = ps * cw + pc * sw;
    pc = npc;
  }
  return sum;
}

}  // namespace

PitchDetector::PitchDetector(int sampleRate, double lowestHz, double highestHz)
    : rate_(sampleRate),
      shortestLag_(static_cast<size_t>(std::max(2.0, std::floor(sampleRate / highestHz)))),
      longestLag_(static_cast<size_t>(std::ceil(sampleRate / lowestHz)) + 1),
      window_(static_cast<size_t>(std::lround(sampleRate * kWindowSeconds))) {
  const size_t refining = static_cast<size_t>(std::ceil(std::max(
      (kRefinePeriods + kRefineHopPeriods) * sampleRate / lowestHz, (kLongestRefineSeconds + 0.02) * sampleRate)));
  history_ = std::max(window_ + longestLag_ + 1, refining);
  difference_.assign(longestLag_ + 2, 0.0f);
  normalised_.assign(longestLag_ + 2, 1.0f);
}

double PitchDetector::periodOf(const float* samples, double expectedHz, double* aperiodicity) {
  const float* x = samples + (history_ - window_ - longestLag_ - 1);
  const size_t top = longestLag_ + 1;
  difference_[0] = 0;
  for (size_t tau = 1; tau <= top; ++tau) {
    // Eight running sums the compiler keeps in vector lanes (one sum would be summed in order).
    float lanes[8] = {};
    const float* y = x + tau;
    size_t j = 0;
    for (; j + 8 <= window_; j += 8) {
      for (size_t k = 0; k < 8; ++k) {
        const float d = x[j + k] - y[j + k];
        lanes[k] += d * d;
      }
    }
    float sum = ((lanes[0] + lanes[1]) + (lanes[2] + lanes[3])) + ((lanes[4] + lanes[5]) + (lanes[6] + lanes[7]));
    for (; j < window_; ++j) sum += (x[j] - y[j]) * (x[j] - y[j]);
    difference_[tau] = sum;
  }
  normalised_[0] = 1;
  double running = 0;
  for (size_t tau = 1; tau <= top; ++tau) {
    running += difference_[tau];
    normalised_[tau] = running > 0 ? static_cast<float>(difference_[tau] * static_cast<double>(tau) / running) : 1.0f;
  }

  size_t low = shortestLag_, high = longestLag_;
  if (expectedHz > 0) {
    const double expected = rate_ / expectedHz;
    low = std::max(low, static_cast<size_t>(expected * kExpectedLow));
    high = std::min(high, static_cast<size_t>(std::ceil(expected * kExpectedHigh)));
  }
  if (low + 2 > high) return 0;
  size_t best = 0;
  if (expectedHz > 0) {
    // Near a known pitch: the deepest dip in its range, whatever its octaves do.
    best = low + 1;
    for (size_t tau = low + 1; tau < high; ++tau)
      if (normalised_[tau] < normalised_[best]) best = tau;
  } else {
    // The first dip below the threshold, followed to its bottom; else the deepest one.
    for (size_t tau = low + 1; tau < high; ++tau) {
      if (normalised_[tau] < kPeriodicThreshold) {
        while (tau + 1 < high && normalised_[tau + 1] < normalised_[tau]) ++tau;
        best = tau;
        break;
      }
    }
    if (best == 0) {
      best = low + 1;
      for (size_t tau = low + 1; tau < high; ++tau)
        if (normalised_[tau] < normalised_[best]) best = tau;
    }
  }
  *aperiodicity = normalised_[best];
  if (normalised_[best] > kNoiseAperiodicity) return 0;
  // A parabola through the raw difference at the three lags around the dip.
  const double a = difference_[best - 1], b = difference_[best], c = difference_[best + 1];
  const double curve = a - 2 * b + c;
  const double shift = curve > 0 ? std::clamp(0.5 * (a - c) / curve, -0.5, 0.5) : 0.0;
  return static_cast<double>(best) + shift;
}

namespace {

// The new tone's share of a window, with a ringing tone at omegaRinging taken out: the two
// windowed sums solved together for both tones' amplitudes (the tones close enough to share the
// window's main lobe; further apart the window itself keeps them apart).
Phasor newToneOf(const float* x, size_t length, double omega, double omegaRinging) {
  const Phasor zNew = windowedSum(x, length, omega);
  if (omegaRinging <= 0) return zNew;
  const Phasor zRinging = windowedSum(x, length, omegaRinging);
  const Phasor k = windowedSum(nullptr, length, omega - omegaRinging);  // sum w e^(i (ringing - new) n)
  const double w0 = windowedSum(nullptr, length, 0).re;
  const double det = w0 * w0 - (k.re * k.re + k.im * k.im);
  if (det <= 1e-9 * w0 * w0) return zNew;
  Phasor b;
  b.re = (zNew.re * w0 - (k.re * zRinging.re - k.im * zRinging.im)) / det;
  b.im = (zNew.im * w0 - (k.re * zRinging.im + k.im * zRinging.re)) / det;
  return b;
}

}  // namespace

double PitchDetector::refine(const float* samples, double roughHz, double ringingHz, size_t soundedSamples) const {
  const double period = rate_ / roughHz;
  const double hopPeriods = std::clamp(kRefineHopSeconds * rate_ / period, kRefineHopPeriods, kLongestHopPeriods);
  const size_t hop = static_cast<size_t>(std::lround(hopPeriods * period));
  // As long as the new sound allows (a window reaching before the attack reads the silence or the
  // string before), never shorter than eight periods or 40 ms.
  const double shortest = std::max(kRefinePeriods * period, kRefineSeconds * rate_);
  const double sounded = soundedSamples > 0 ? static_cast<double>(soundedSamples) - static_cast<double>(hop) : 0;
  const double longest = std::min(kLongestRefineSeconds * rate_, static_cast<double>(history_ - hop));
  const size_t length = static_cast<size_t>(std::lround(std::min(std::max(shortest, sounded), longest)));
  const double omega = 2 * kPi * roughHz / rate_;
  // A string still ringing within the window's main lobe (eight periods: half the pitch either way).
  const double apart = ringingHz > 0 ? std::fabs(std::log2(ringingHz / roughHz)) : 0;
  const double omegaRinging = apart > kSameStringOctaves && apart < kMainLobeOctaves ? 2 * kPi * ringingHz / rate_ : 0;
  const Phasor later = newToneOf(samples + (history_ - length), length, omega, omegaRinging);
  const Phasor earlier = newToneOf(samples + (history_ - length - hop), length, omega, omegaRinging);
  // Each sum turns with the tone's phase at its start: the later one is ahead by the tone's own
  // frequency times the hop. What it turns beyond roughHz's share, wrapped, corrects roughHz.
  const double re = later.re * earlier.re + later.im * earlier.im;
  const double im = later.im * earlier.re - later.re * earlier.im;
  if (re == 0 && im == 0) return roughHz;
  double beyond = std::atan2(im, re) - omega * static_cast<double>(hop);
  beyond -= 2 * kPi * std::round(beyond / (2 * kPi));
  const double hz = roughHz + beyond * rate_ / (2 * kPi * static_cast<double>(hop));
  if (std::fabs(hz / roughHz - 1) > 0.45 / hopPeriods) return roughHz;
  return hz;
}

PitchReading PitchDetector::analyse(const float* samples, double expectedHz, double ringingHz, size_t soundedSamples) {
  PitchReading reading;
  const float* recent = samples + (history_ - window_);
  double energy = 0;
  for (size_t j = 0; j < window_; ++j) energy += static_cast<double>(recent[j]) * recent[j];
  reading.level = std::sqrt(energy / static_cast<double>(window_));
  if (reading.level < kSilenceLevel) return reading;
  const double period = periodOf(samples, expectedHz, &reading.aperiodicity);
  if (period <= 0) return reading;
  reading.voiced = true;
  reading.hz = refine(samples, rate_ / period, ringingHz, soundedSamples);
  return reading;
}
