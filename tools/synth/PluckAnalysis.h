// Measurements of one recorded pluck (how its partials decay, its inharmonicity, brightness, pick and
// pitch glide) and of the body's imprint on the long-term spectrum of a set of plucks.
#pragma once
#include <cstddef>
#include <vector>

namespace synth {

// Partials fitted for B: up to this number, below 6 kHz.
constexpr int kMaxFittedPartial = 30;

struct PluckMetrics {
    bool found = false;
    double f0 = 0;               // settled fundamental (Hz)
    double fitResidualDb = 0;    // RMS distance of the fundamental's level (dB) from its best straight line
    double t60Fundamental = 0;   // s, from that line's slope
    double t60Third = 0;         // s, third partial
    double inharmonicity = 0;    // B in f_n = n f0 sqrt(1 + B n^2)
    int partialsFitted = 0;
    double centroidAttack = 0;   // spectral centroid (Hz) of the first 50 ms
    double centroidLate = 0;     // around 500 ms
    double pickDb = 0;           // peak of the band above 5 kHz in the first 30 ms against the attack's peak
    double pickBurstDb = 0;      // the same peak against that band 100-150 ms after the onset
    double glideCents = 0;       // pitch just after the attack against the settled pitch
};

// Onset: the first sample reaching 2% of the peak.
size_t findOnset(const std::vector<float>& x);

// Level (dB) of the component at `hz` in frames of about six periods (at least 30 ms), every 10 ms
// from sample `from`; times in seconds from `from` go to `times`.
std::vector<double> trackLevel(const std::vector<float>& x, int rate, size_t from, double hz, double seconds,
                               std::vector<double>& times);

// Straight-line fit of `db` over `t`, cut where the level has fallen `floorDb` below its maximum;
// returns the slope (dB/s) and sets the RMS residual. False when too few points remain.
bool fitDecay(const std::vector<double>& t, const std::vector<double>& db, double floorDb, double& slope,
              double& residual);

// Least squares of (f_n / n)^2 = f0^2 + f0^2 B n^2 over partials `n` found at `hz`; false under 3 partials.
bool fitInharmonicity(const std::vector<int>& n, const std::vector<double>& hz, double& f0, double& b);

PluckMetrics measurePluck(const std::vector<float>& x, int rate);

struct BodyPeaks {
    std::vector<double> hz;      // peaks of the averaged spectral envelope standing 3 dB over a one-octave trend
    std::vector<double> prominenceDb;
};

// Spectral envelope (dB, on a 1/48-octave grid from 60 Hz to 5 kHz) of one pluck's first three seconds:
// the peak hold of its long-term spectrum over one harmonic spacing, so partial tops and body resonances
// between them both show.
std::vector<double> spectralEnvelope(const std::vector<float>& x, int rate, double f0);
// Peaks of the mean of several envelopes.
BodyPeaks findBodyPeaks(const std::vector<std::vector<double>>& envelopes);
// Frequency of grid point i of an envelope.
double envelopeHz(size_t i);

}  // namespace synth
