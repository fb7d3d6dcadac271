// y[n] = x[n] + T(S(D(L(y[n-N])))) with L the loss, D the soundboard drains (1 - sum of depth * band-pass,
// passive because every band-pass response lies within the disc of diameter [0, 1]), S the stiffness
// allpasses and T the tuning allpass; N and T make the loop's phase delay at f0 exactly fs / f0.
#include "StringLoop.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "PluckAnalysis.h"
#include "Timbre.h"

namespace synth {

namespace {
constexpr double kLn1000 = 6.907755278982137;  // T60: the amplitude falls by 1000
constexpr double kMaxGain = 0.99999;

// B of the partials of a loop of `periodSamples` at `omega0` whose frequency-dependent delay comes from
// `stages` allpasses of coefficient `a` and the loss filter `loss` (fitted over partials up to 6 kHz).
double stretchOf(double periodSamples, double omega0, int stages, double a, const OnePole& loss) {
  Allpass1 ap;
  ap.a = a;
  auto varying = [&](double w) { return stages * phaseDelay(ap.response(w), w) + phaseDelay(loss.response(w), w); };
  const double fixed = periodSamples - varying(omega0);
  const int top = std::max(3, std::min(kMaxFittedPartial, (int)(6000.0 / (omega0 * kSampleRate / (2 * kPi)))));
  std::vector<int> ns;
  std::vector<double> hz;
  for (int n = 1; n <= top; ++n) {
    double w = n * omega0;
    for (int it = 0; it < 12; ++it) w = 2 * kPi * n / (fixed + varying(w));
    if (w >= kPi) break;
    ns.push_back(n);
    hz.push_back(w * kSampleRate / (2 * kPi));
  }
  double f0 = 0, b = 0;
  return fitInharmonicity(ns, hz, f0, b) ? b : 0.0;
}
}  // namespace

StiffnessDesign stiffnessFor(double periodSamples, double omega0, double inharmonicity, const OnePole& loss) {
  static std::map<std::tuple<long long, long long, long long>, StiffnessDesign> cache;
  auto key = std::make_tuple(std::llround(periodSamples * 1e6), std::llround(inharmonicity * 1e12),
                             std::llround(loss.p * 1e12));
  auto hit = cache.find(key);
  if (hit != cache.end()) return hit->second;
  StiffnessDesign d;
  for (int stages = 1; stages <= 12 && stretchOf(periodSamples, omega0, 0, 0.0, loss) < inharmonicity; ++stages) {
    double lo = -0.9, hi = 0.0;  // B grows as the coefficient goes negative
    Allpass1 ap;
    ap.a = lo;
    if (stages * phaseDelay(ap.response(omega0), omega0) > periodSamples - 4) break;
    if (stretchOf(periodSamples, omega0, stages, lo, loss) < inharmonicity) continue;
    for (int i = 0; i < 40; ++i) {
      double mid = 0.5 * (lo + hi);
      if (stretchOf(periodSamples, omega0, stages, mid, loss) > inharmonicity)
        lo = mid;
      else
        hi = mid;
    }
    d = {stages, 0.5 * (lo + hi)};
    break;
  }
  cache[key] = d;
  return d;
}

StringLoop::StringLoop(const LoopDesign& design)
    : period_(kSampleRate / design.hz), omega0_(2 * kPi * design.hz / kSampleRate) {
  for (const auto& m : design.drains) drains_.push_back({Biquad::bandPass(m.hz, m.q, kSampleRate), m.depth});

  // Loss: the one-pole's pole sets how much faster the third partial decays than the fundamental.
  const double omega1 = std::min(3 * omega0_, 0.9 * kPi);
  const double g0 = std::exp(-kLn1000 * period_ / (kSampleRate * design.t60));
  const double g1 = std::exp(-kLn1000 * period_ / (kSampleRate * std::min(design.t60Third, design.t60)));
  double lo = 0.0, hi = 0.99;
  for (int i = 0; i < 60; ++i) {
    OnePole f;
    f.p = 0.5 * (lo + hi);
    double ratio = std::abs(f.response(omega1)) / std::abs(f.response(omega0_));
    if (ratio > g1 / g0)
      lo = f.p;
    else
      hi = f.p;
  }
  loss_.p = 0.5 * (lo + hi);
  // The drains come on top: a fundamental near a board mode decays faster, as on the instrument.
  loopGain_ = std::min(g0 / std::abs(loss_.response(omega0_)), kMaxGain);

  StiffnessDesign stiff = stiffnessFor(period_, omega0_, design.inharmonicity, loss_);
  stiffness_.assign(stiff.stages, Allpass1{});
  for (auto& s : stiffness_) s.a = stiff.coefficient;

  // Tuning: integer delay plus a fractional allpass delay, kept at least `glide` above 0.5 samples so the
  // glide can shorten it.
  const double glide = period_ * (1 - std::pow(2.0, -design.maxGlideCents / 1200.0));
  const double rest = period_ - fixedDelayAt(omega0_);
  const int n = std::max(1, (int)std::floor(rest - 0.5 - glide));
  tuningDelay_ = rest - n;
  tuningCoefficient_ = allpassForDelay(tuningDelay_, omega0_);
  tuning_.a = tuningCoefficient_;
  delay_.assign(n, 0.0);
}

double StringLoop::fixedDelayAt(double omega) const {
  double d = phaseDelay(loss_.response(omega), omega);
  std::complex<double> drain = 1.0;
  for (const auto& m : drains_) drain -= m.depth * m.band.response(omega);
  d += phaseDelay(drain, omega);
  for (const auto& s : stiffness_) d += phaseDelay(s.response(omega), omega);
  return d;
}

double StringLoop::loopDelayAtFundamental() const {
  return (double)delay_.size() + fixedDelayAt(omega0_) + phaseDelay(tuning_.response(omega0_), omega0_);
}

void StringLoop::setGlide(double cents) {
  // Shorter tuning delay by the glide; the first-order (Thiran) slope of the coefficient around the exact
  // value at rest, so the loop returns exactly to its tuning.
  double d = tuningDelay_ - period_ * (1 - std::pow(2.0, -cents / 1200.0));
  d = std::max(d, 0.5);
  tuning_.a = tuningCoefficient_ + (1 - d) / (1 + d) - (1 - tuningDelay_) / (1 + tuningDelay_);
}

double StringLoop::step(double input) {
  double v = loss_.process(delay_[pos_]) * loopGain_ * touch_;
  double drained = v;
  for (auto& d : drains_) drained -= d.depth * d.band.process(v);
  for (auto& s : stiffness_) drained = s.process(drained);
  double y = tuning_.process(drained) + input;
  delay_[pos_] = y;
  if (++pos_ == delay_.size()) pos_ = 0;
  return y;
}

}  // namespace synth
