// One string of the instrument as an extended Karplus-Strong loop: delay line, loss filter,
// dispersion allpasses and a tuning allpass, excited by a shaped pluck and a short pick noise.
#pragma once
#include <cstdint>
#include <vector>

#include "Dsp.h"
#include "Timbre.h"

namespace synth {

class PluckedString {
public:
    // A string sounding `hz` in `timbre`; `seed` fixes the noise of its plucks.
    PluckedString(const Timbre& timbre, double hz, uint64_t seed);

    // Starts a pluck at the next sample; `polarity` +1 or -1 (the direction of the stroke).
    void pluck(double amplitude, double polarity = 1.0);
    // A finger touching the string: over `samples` samples (at least one period) the ringing falls by
    // `factor` (0..1).
    void damp(double factor, int samples);
    // Next output sample of the string (before the body).
    double next();

    double periodSamples() const { return period_; }
    // Loop delay at the fundamental (samples): equals periodSamples() when the tuning is exact.
    double loopDelayAtFundamental() const;

private:
    void buildExcitation(const Timbre& timbre);
    void designLoop(const Timbre& timbre, double hz);

    double period_;                 // fs / f0
    std::vector<double> delay_;     // N samples of the loop
    size_t pos_ = 0;
    OnePole loss_;
    double loopGain_ = 0.99;
    Allpass1 dispersion_[2];
    Allpass1 tuning_;
    double omega0_;

    std::vector<double> excitation_;  // pluck input, fed sample by sample
    size_t excPos_;
    double excAmp_ = 0, excPolarity_ = 1;

    Noise noise_;
    Biquad noiseBand_;
    double noiseLevel_;
    double noiseEnv_ = 0, noiseDecay_;
    int noiseAttack_ = 0, noiseAttackLen_;

    double dampPerSample_ = 1.0;  // loop gain per trip while a finger touches
    int dampLeft_ = 0;
};

}  // namespace synth
