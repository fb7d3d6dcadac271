// The string's two polarisations share one pluck: most of it goes into the vertical, the rest into the
// horizontal, which the vertical keeps feeding through the bridge; their small detuning beats, their
// different losses give the two-stage decay.
#include "PluckedString.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace synth {

namespace {
constexpr double kDetuneCents = 0.45;    // vertical this much sharp, horizontal this much flat
constexpr double kBridgeFeed = 0.0012;   // vertical into horizontal, per sample at the bridge
constexpr double kGlideSeconds = 0.025;  // time constant of the settling pitch
constexpr int kGlideStep = 16;           // samples between tuning updates

double lerp(double a, double b, double t) { return a + (b - a) * t; }

// Long low strings: a marked two-stage decay (the horizontal rings on much longer); short top strings,
// whose beating is fast, keep the two closer.
double verticalDecay(const StringSpec& s) { return lerp(0.7, 0.9, s.position); }
double horizontalDecay(const StringSpec& s) {
  return s.position < 0.45 ? 2.0 : lerp(2.0, 1.1, (s.position - 0.45) / 0.55);
}
double horizontalShare(const StringSpec& s) { return lerp(0.55, 0.35, s.position); }  // of the pluck
// The horizontal moves the bridge less; least where its beating with the vertical is fastest.
double horizontalOut(const StringSpec& s) {
  const double x = s.position;
  return x < 0.4 ? 0.3 : x < 0.6 ? lerp(0.3, 0.1, (x - 0.4) / 0.2) : 0.1;
}

// The horizontal polarisation rocks the bridge sideways: it feels the board's modes at a quarter the depth.
LoopDesign polarisation(const StringSpec& s, const Timbre& t, double cents, double decayScale, double drain) {
  LoopDesign d;
  d.hz = s.hz * std::pow(2.0, cents / 1200.0);
  d.t60 = s.t60 * decayScale;
  d.t60Third = s.t60Third * decayScale;
  d.inharmonicity = s.inharmonicity;
  d.drains = modeDrains(s.hz, s.inharmonicity, 20);
  for (auto& m : d.drains) m.depth *= drain;
  d.maxGlideCents = t.glideCents;
  return d;
}
}  // namespace

PluckedString::PluckedString(const Timbre& timbre, double hz, uint64_t seed)
    : timbre_(timbre),
      spec_(stringSpec(timbre, hz)),
      vertical_(polarisation(spec_, timbre, +kDetuneCents, verticalDecay(spec_), 1.0)),
      horizontal_(polarisation(spec_, timbre, -kDetuneCents, horizontalDecay(spec_), 0.25)),
      hShare_(horizontalShare(spec_)),
      hOut_(horizontalOut(spec_)),
      glideMax_(timbre.glideCents),
      glideDecay_(std::exp(-(double)kGlideStep / (kGlideSeconds * kSampleRate))),
      excPos_(0),
      noise_(seed) {
  buildExcitation();
  excPos_ = excitation_.size();  // silent until plucked
  noiseLevel_ = std::pow(10.0, timbre.pickNoiseDb / 20.0);
  // Nail: a click above 3 kHz dying in about 1.5 ms; flesh: a duller, slower brush.
  noiseHigh_ = Biquad::highPass(lerp(900.0, 3000.0, timbre.pickHardness), 0.7071, kSampleRate);
  noiseLow_ = Biquad::lowPass(lerp(4000.0, 12000.0, timbre.pickHardness), 0.7071, kSampleRate);
  noiseDecayBase_ = 1.0 / (lerp(0.004, 0.0015, timbre.pickHardness) * kSampleRate);
  noiseDecay_ = std::exp(-noiseDecayBase_);
  noiseAttackLen_ = std::max(1, (int)(0.0003 * kSampleRate));
}

namespace {
// Magnitude of the first harmonic of one period of excitation.
double fundamentalOf(const std::vector<double>& e) {
  std::complex<double> sum = 0;
  for (size_t i = 0; i < e.size(); ++i) sum += e[i] * std::polar(1.0, -2 * kPi * (double)i / e.size());
  return std::abs(sum);
}
}  // namespace

void PluckedString::setPluckPoint(double metersFromBridge) {
  // A string taken nearer the bridge gives a weaker fundamental: the player's stroke evens that out.
  const double before = fundamentalOf(excitation_);
  spec_.pluckFraction = std::clamp(metersFromBridge / spec_.lengthMeters, 0.02, 0.5);
  const bool idle = excPos_ >= excitation_.size();
  buildExcitation();
  const double after = fundamentalOf(excitation_);
  if (after > 0)
    for (auto& v : excitation_) v *= before / after;
  if (idle) excPos_ = excitation_.size();
}

void PluckedString::buildExcitation() {
  const Timbre& timbre = timbre_;
  // Velocity of a string released at the pluck point: a zero-mean two-level pulse over one period,
  // whose spectrum falls as 1/n and has notches at multiples of 1 / pluckFraction.
  const double period = kSampleRate / spec_.hz;
  int ramp = std::max(2, (int)std::lround(timbre.attackMs * 1e-3 * kSampleRate));
  int len = std::max((int)std::lround(period), 2 * ramp + 2);
  int apex = std::max(1, (int)std::lround(spec_.pluckFraction * len));
  excitation_.assign(len, 0.0);
  for (int i = 0; i < len; ++i) excitation_[i] = (i < apex ? 1.0 / apex : -1.0 / (len - apex)) * len * 0.5;
  // Hardness: a soft fingertip rounds the pulse with a lowpass (run twice for a gentler slope).
  OnePole lp;
  lp.p = lerp(0.85, 0.1, timbre.pickHardness);
  for (int pass = 0; pass < 2; ++pass) {
    lp.y1 = 0;
    for (auto& v : excitation_) v = lp.process(v);
  }
  // Raised-cosine ramps at both ends: the contact time of the nail or fingertip.
  for (int i = 0; i < ramp; ++i) {
    double w = 0.5 - 0.5 * std::cos(kPi * (i + 0.5) / ramp);
    excitation_[i] *= w;
    excitation_[len - 1 - i] *= w;
  }
  double peak = 0;
  for (double v : excitation_) peak = std::max(peak, std::fabs(v));
  if (peak > 0)
    for (auto& v : excitation_) v /= peak;
}

void PluckedString::pluck(double amplitude, double direction, bool transient) {
  excPos_ = 0;
  excAmp_ = amplitude;
  excDirection_ = direction;
  if (transient) scrape(std::fabs(amplitude), 1.0);
  // A harder pluck stretches the string more: the pitch starts sharper (tension rises with amplitude^2).
  glide_ = std::min(glideMax_, glideMax_ * amplitude * amplitude);
  glideCounter_ = 0;
}

void PluckedString::scrape(double amplitude, double lengthScale) {
  noiseEnv_ = amplitude;
  noiseAttack_ = 0;
  noiseDecay_ = std::exp(-noiseDecayBase_ / std::max(lengthScale, 0.1));
}

int PluckedString::shortestTouch() const { return 2 * (int)std::ceil(periodSamples()); }

void PluckedString::damp(double factor, int samples) {
  // The loss per trip follows sin^2 over the touch: over any two periods the weights of a point of the
  // wave passing twice add to one, so every part of the wave is damped alike, by about factor^(2P/samples)
  // per pass and `factor` in all.
  dampLength_ = std::max(samples, shortestTouch());
  dampDepth_ = 1 - std::pow(std::clamp(factor, 1e-6, 1.0), 2 * periodSamples() / dampLength_);
  dampPos_ = 0;
}

double PluckedString::next() {
  if (glide_ > 1e-4 && glideCounter_-- <= 0) {
    glideCounter_ = kGlideStep - 1;
    glide_ *= glideDecay_;
    double g = glide_ > 1e-3 ? glide_ : 0.0;
    vertical_.setGlide(g);
    horizontal_.setGlide(g);
    if (g == 0) glide_ = 0;
  }
  if (dampPos_ < dampLength_) {
    double w = std::sin(kPi * (dampPos_ + 0.5) / dampLength_);
    double touch = ++dampPos_ < dampLength_ ? 1 - dampDepth_ * w * w : 1.0;
    vertical_.setTouch(touch);
    horizontal_.setTouch(touch);
  }
  double input = 0;
  if (excPos_ < excitation_.size()) input = excitation_[excPos_++] * excAmp_;

  double v = vertical_.step(input);
  double h = horizontal_.step(hShare_ * excDirection_ * input + kBridgeFeed * v);

  double pick = 0;
  if (noiseEnv_ > 1e-5) {
    double ramp = noiseAttack_ < noiseAttackLen_ ? (double)(++noiseAttack_) / noiseAttackLen_ : 1.0;
    pick = noiseLow_.process(noiseHigh_.process(noise_.next())) * noiseEnv_ * ramp * noiseLevel_;
    noiseEnv_ *= noiseDecay_;
  }
  return v + hOut_ * h + pick;
}

}  // namespace synth
