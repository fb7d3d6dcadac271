// The sample measurements on signals whose answers are known: decay lines and their residuals, the
// stretch of the partials, the pick, and the timing and likeness of tremolo strokes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Dsp.h"
#include "PluckAnalysis.h"
#include "TremoloAnalysis.h"

using namespace synth;

namespace {
constexpr int kRate = 44100;

// A stiff string's partials: f_n = n f0 sqrt(1 + B n^2), levels 1/n, the fundamental decaying in `t60`
// (s) and the others in t60 / sqrt(n); `beat` adds a second fundamental `beatHz` away at that level.
std::vector<float> stiffTone(double f0, double b, double t60, double seconds, double beatLevel = 0,
                             double beatHz = 0) {
    std::vector<float> x((size_t)(seconds * kRate));
    for (size_t i = 0; i < x.size(); ++i) {
        double t = (double)i / kRate, v = 0;
        for (int n = 1; n <= 24 && n * f0 < 8000; ++n) {
            double hz = n * f0 * std::sqrt(1 + b * n * n);
            double decay = 6.907755 / (t60 / std::sqrt((double)n));
            v += std::exp(-decay * t) / n * std::sin(2 * kPi * hz * t + 0.7 * n);
        }
        v += beatLevel * std::exp(-6.907755 / t60 * t) * std::sin(2 * kPi * (f0 + beatHz) * t);
        x[i] = (float)(0.2 * v);
    }
    return x;
}
}  // namespace

TEST(PluckAnalysis, FitsTheStretchAndTheDecayOfAKnownString) {
    struct Case { double f0, b, t60; };
    const Case cases[] = {{73.42, 1e-5, 5.0}, {293.7, 3e-5, 4.0}, {1174.7, 1e-4, 3.0}};
    for (const auto& c : cases) {
        PluckMetrics m = measurePluck(stiffTone(c.f0, c.b, c.t60, 4.0), kRate);
        ASSERT_TRUE(m.found) << c.f0;
        EXPECT_NEAR(m.inharmonicity, c.b, 0.1 * c.b) << c.f0;
        EXPECT_NEAR(m.t60Fundamental, c.t60, 0.05 * c.t60) << c.f0;
        EXPECT_NEAR(m.t60Third, c.t60 / std::sqrt(3.0), 0.05 * c.t60) << c.f0;
        EXPECT_LT(m.fitResidualDb, 0.05) << c.f0 << ": a pure exponential fits a straight line";
    }
}
