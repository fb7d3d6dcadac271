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
  double f0 = 0;              // settled fundamental (Hz)
  double fitResidualDb = 0;   // RMS distance of the fundamental's level (dB) from its best straight line
  double t60Fundamental = 0;  // s, from that line's slope
  double t60Third = 0;        // s, third partial
  double inharmonicity = 0;   // B in f_n = n f0 sqrt(1 + B n^2)
  int partialsFitted = 0;
  double centroidAttack = 0;  // spectral centroid (Hz) of the first 50 ms
  double centroidLate = 0;    // around 500 ms
  double pickDb = 0;          // peak of the band above 5 kHz in the first 30 ms against the attack's peak
  double pickBurstDb = 0;     // the same peak against that band 100-150 ms after the onset
  double glideCents = 0;      // pitch 15-75 ms after the onset against 0.3-1.3 s (cents)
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
  std::vector<double> hz;  // where partials stand out of their note's spectral trend
  std::vector<double> prominenceDb;
};

// A partial's level in the long-term spectrum of a pluck's first three seconds, against the mean level of
// that note's partials within half an octave: what is left is the imprint of the body (and of the pluck
// point's notches).
struct PartialLevel {
  double hz, residualDb;
};
std::vector<PartialLevel> partialLevels(const std::vector<float>& x, int rate, double f0, double inharmonicity);

// Partials of one note standing 3 dB over that mean and over both neighbours.
BodyPeaks notePeaks(const std::vector<PartialLevel>& levels);
// The pooled residuals of many notes, averaged in 1/12-octave bands from 60 Hz to 5 kHz: bands standing
// 2 dB over the mean and over the neighbouring bands.
BodyPeaks pooledPeaks(const std::vector<PartialLevel>& levels);

}  // namespace synth
