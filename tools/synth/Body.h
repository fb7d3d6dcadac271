// The wooden body: a bank of resonances (band-pass biquads in parallel with the direct sound)
// and a DC-blocking high-pass; linear and time-invariant, so it never moves a string's pitch.
#pragma once
#include <vector>

#include "Dsp.h"

namespace synth {

class Body {
public:
    // `mix` is the level of the resonances relative to the direct sound.
    explicit Body(double mix);
    double process(double x);
    void reset();

private:
    struct Mode {
        Biquad filter;
        double gain;
    };
    std::vector<Mode> modes_;
    Biquad dcBlock_;
    double mix_;
};

}  // namespace synth
