// The string loop: y[n] = x[n] + T(D(L(y[n-N]))) with L the loss filter, D the dispersion and
// T the tuning allpass; N and T are chosen so that the loop's phase delay at f0 is exactly fs / f0.
#include "PluckedString.h"

#include <algorithm>
#include <cmath>

namespace synth {

namespace {
constexpr double kLn1000 = 6.907755278982137;  // T60: the amplitude falls by 1000

double lerp(double a, double b, double t) { return a + (b - a) * t; }

// Decay (T60) of the fundamental, interpolated over the instrument's range D2 .. D6.
double fundamentalDecay(const Timbre& t, double hz) {
    double midi = 69.0 + 12.0 * std::log2(hz / 440.0);
    double x = std::clamp((midi - 38.0) / 48.0, 0.0, 1.0);
    return lerp(t.t60Low, t.t60High, x);
}
}  // namespace

PluckedString::PluckedString(const Timbre& timbre, double hz, uint64_t seed)
    : period_(kSampleRate / hz), omega0_(2 * kPi * hz / kSampleRate), excPos_(0), noise_(seed) {
    designLoop(timbre, hz);
    buildExcitation(timbre);
    excPos_ = excitation_.size();  // silent until plucked
    noiseLevel_ = timbre.pickNoise;
    double centre = lerp(1400.0, 3800.0, timbre.pickHardness);
    noiseBand_ = Biquad::bandPass(centre, 0.9, kSampleRate);
    noiseDecay_ = std::exp(-1.0 / (lerp(0.004, 0.009, timbre.pickHardness) * kSampleRate));
    noiseAttackLen_ = std::max(1, (int)(timbre.attackMs * 1e-3 * kSampleRate));
}

void PluckedString::designLoop(const Timbre& timbre, double hz) {
    // Loss: the one-pole's pole sets how much faster the treble decays than the fundamental.
    double t0 = fundamentalDecay(timbre, hz);
    double trebleHz = std::max(3000.0, 2.5 * hz);
    double t1 = std::min(timbre.t60Treble, 0.8 * t0);
    double g0 = std::exp(-kLn1000 * period_ / (kSampleRate * t0));
    double g1 = std::exp(-kLn1000 * period_ / (kSampleRate * t1));
    double omega1 = 2 * kPi * trebleHz / kSampleRate;
    double lo = 0.0, hi = 0.99;
    for (int i = 0; i < 60; ++i) {
        OnePole f;
        f.p = 0.5 * (lo + hi);
        double ratio = std::abs(f.response(omega1)) / std::abs(f.response(omega0_));
        if (ratio > g1 / g0) lo = f.p; else hi = f.p;
    }
    loss_.p = 0.5 * (lo + hi);
    // On short treble loops the filter alone may already lose more than g0 at f0; then the treble is
    // allowed to ring longer rather than the fundamental dying early.
    constexpr double kMaxGain = 0.99999;
    if (g0 / std::abs(loss_.response(omega0_)) > kMaxGain) {
        double plo = 0.0, phi = loss_.p;
        for (int i = 0; i < 60; ++i) {
            OnePole f;
            f.p = 0.5 * (plo + phi);
            if (g0 / std::abs(f.response(omega0_)) > kMaxGain) phi = f.p; else plo = f.p;
        }
        loss_.p = plo;
    }
    loopGain_ = std::min(g0 / std::abs(loss_.response(omega0_)), kMaxGain);

    // Dispersion: two allpasses, weaker on the short treble loops so the partials stay close to harmonic.
    double stretch = timbre.dispersion * std::clamp(period_ / 150.0, 0.35, 1.0);
    for (auto& d : dispersion_) d.a = stretch;

    // Tuning: integer delay plus a fractional allpass delay in [0.5, 1.5) for the remainder.
    double fixed = phaseDelay(loss_.response(omega0_), omega0_);
    for (const auto& d : dispersion_) fixed += phaseDelay(d.response(omega0_), omega0_);
    double rest = period_ - fixed;
    int n = std::max(1, (int)std::floor(rest - 0.5));
    tuning_.a = allpassForDelay(rest - n, omega0_);
    delay_.assign(n, 0.0);
}

double PluckedString::loopDelayAtFundamental() const {
    double d = (double)delay_.size();
    d += phaseDelay(loss_.response(omega0_), omega0_);
    for (const auto& ap : dispersion_) d += phaseDelay(ap.response(omega0_), omega0_);
    d += phaseDelay(tuning_.response(omega0_), omega0_);
    return d;
}

void PluckedString::buildExcitation(const Timbre& timbre) {
    // Velocity of a string released at the pluck point: a zero-mean two-level pulse over one period,
    // whose spectrum falls as 1/n and has notches at multiples of 1 / pluckPosition.
    int ramp = std::max(2, (int)std::lround(timbre.attackMs * 1e-3 * kSampleRate));
    int len = std::max((int)std::lround(period_), 2 * ramp + 2);
    int apex = std::max(1, (int)std::lround(timbre.pluckPosition * len));
    excitation_.assign(len, 0.0);
    Noise n(0x51ED + (uint64_t)len);
    std::vector<double> noise(len);
    for (auto& v : noise) v = n.next();
    for (int i = 0; i < len; ++i) {
        double pulse = i < apex ? 1.0 / apex : -1.0 / (len - apex);
        double combed = noise[i] - (i >= apex ? noise[i - apex] : 0.0);
        excitation_[i] = pulse * len * 0.5 + 0.15 * timbre.pickHardness * combed;
    }
    // Hardness: a soft pick rounds the pulse with a lowpass (run twice for a gentler slope).
    OnePole lp;
    lp.p = lerp(0.8, 0.1, timbre.pickHardness);
    for (int pass = 0; pass < 2; ++pass) {
        lp.y1 = 0;
        for (auto& v : excitation_) v = lp.process(v);
    }
    // Raised-cosine ramps at both ends so the onset has no click.
    for (int i = 0; i < ramp; ++i) {
        double w = 0.5 - 0.5 * std::cos(kPi * (i + 0.5) / ramp);
        excitation_[i] *= w;
        excitation_[len - 1 - i] *= w;
    }
    double peak = 0;
    for (double v : excitation_) peak = std::max(peak, std::fabs(v));
    if (peak > 0) for (auto& v : excitation_) v /= peak;
}

void PluckedString::pluck(double amplitude, double polarity) {
    excPos_ = 0;
    excAmp_ = amplitude;
    excPolarity_ = polarity;
    noiseEnv_ = amplitude;
    noiseAttack_ = 0;
}

void PluckedString::damp(double factor, int samples) {
    // The gain acts once per trip round the loop: over `samples` every part of the wave passes it
    // samples / period times, so the per-trip gain is factor^(period / samples).
    samples = std::max(samples, (int)std::ceil(period_));
    dampPerSample_ = std::pow(std::clamp(factor, 1e-6, 1.0), period_ / samples);
    dampLeft_ = samples;
}

double PluckedString::next() {
    double input = 0;
    if (excPos_ < excitation_.size()) input = excitation_[excPos_++] * excAmp_ * excPolarity_;

    double v = loss_.process(delay_[pos_]) * loopGain_;
    if (dampLeft_ > 0) {
        v *= dampPerSample_;
        --dampLeft_;
    }
    for (auto& d : dispersion_) v = d.process(v);
    v = tuning_.process(v);
    double y = v + input;
    delay_[pos_] = y;
    if (++pos_ == delay_.size()) pos_ = 0;

    double pick = 0;
    if (noiseEnv_ > 1e-5) {
        double ramp = noiseAttack_ < noiseAttackLen_ ? (double)(++noiseAttack_) / noiseAttackLen_ : 1.0;
        pick = noiseBand_.process(noise_.next()) * noiseEnv_ * ramp * noiseLevel_;
        noiseEnv_ *= noiseDecay_;
    }
    return y + pick;
}

}  // namespace synth
