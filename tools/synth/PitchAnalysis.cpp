// Pitch measurement for the sample checks. The coarse stage picks the first strong dip of the
// normalised difference function (so an octave is not mistaken); the fine stage maximises the
// magnitude of a Blackman-Harris-windowed DFT near that frequency by golden-section search.
#include "PitchAnalysis.h"

#include <algorithm>
#include <cmath>

namespace synth {

namespace {
constexpr double kPi = 3.14159265358979323846;

double coarsePeriod(const std::vector<double>& x, int minLag, int maxLag) {
    int w = std::min<int>((int)x.size() - maxLag - 1, 8192);
    if (w < 2 * maxLag / 3 || minLag < 2) return 0;
    std::vector<double> d(maxLag + 2, 0.0);
    for (int lag = 1; lag <= maxLag + 1; ++lag) {
        double s = 0;
        for (int i = 0; i < w; ++i) {
            double e = x[i] - x[i + lag];
            s += e * e;
        }
        d[lag] = s;
    }
    // Cumulative-mean normalisation: values well below 1 mark periodicity.
    std::vector<double> nd(maxLag + 2, 1.0);
    double run = 0;
    for (int lag = 1; lag <= maxLag + 1; ++lag) {
        run += d[lag];
        nd[lag] = run > 0 ? d[lag] * lag / run : 1.0;
    }
    for (int lag = minLag; lag <= maxLag; ++lag) {
        if (nd[lag] < 0.2) {
            while (lag + 1 <= maxLag && nd[lag + 1] < nd[lag]) ++lag;
            return lag;
        }
    }
    int best = minLag;
    for (int lag = minLag; lag <= maxLag; ++lag)
        if (nd[lag] < nd[best]) best = lag;
    return nd[best] < 0.6 ? best : 0;
}

double magnitudeAt(const std::vector<double>& xw, double hz, int sampleRate) {
    double w = 2 * kPi * hz / sampleRate;
    // Goertzel-like recursion for an arbitrary (non-bin) frequency.
    double c = 2 * std::cos(w), s1 = 0, s2 = 0;
    for (double v : xw) {
        double s0 = v + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    double re = s1 - s2 * std::cos(w), im = s2 * std::sin(w);
    return re * re + im * im;
}
}  // namespace

PitchResult measureFundamental(const std::vector<float>& x, int sampleRate, double startSeconds,
                               double spanSeconds, double minHz, double maxHz) {
    PitchResult r;
    size_t start = (size_t)(startSeconds * sampleRate);
    size_t span = (size_t)(spanSeconds * sampleRate);
    if (sampleRate <= 0 || x.size() <= start + 1024) return r;
    span = std::min(span, x.size() - start);
    std::vector<double> seg(x.begin() + start, x.begin() + start + span);

    double lag = coarsePeriod(seg, (int)(sampleRate / maxHz), (int)(sampleRate / minHz));
    if (lag <= 0) return r;
    double guess = sampleRate / lag;

    const size_t n = seg.size();
    std::vector<double> xw(n);
    for (size_t i = 0; i < n; ++i) {
        double t = 2 * kPi * i / (n - 1);
        double win = 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
        xw[i] = seg[i] * win;
    }
    // Scan +-4% around the guess, then refine the best cell.
    double lo = guess * 0.96, hi = guess * 1.04;
    int steps = 160;
    double bestHz = guess, bestMag = -1;
    for (int k = 0; k <= steps; ++k) {
        double f = lo + (hi - lo) * k / steps;
        double m = magnitudeAt(xw, f, sampleRate);
        if (m > bestMag) {
            bestMag = m;
            bestHz = f;
        }
    }
    double a = bestHz - (hi - lo) / steps, b = bestHz + (hi - lo) / steps;
    const double g = 0.6180339887498949;
    double c1 = b - g * (b - a), c2 = a + g * (b - a);
    double m1 = magnitudeAt(xw, c1, sampleRate), m2 = magnitudeAt(xw, c2, sampleRate);
    for (int i = 0; i < 60; ++i) {
        if (m1 > m2) {
            b = c2; c2 = c1; m2 = m1;
            c1 = b - g * (b - a); m1 = magnitudeAt(xw, c1, sampleRate);
        } else {
            a = c1; c1 = c2; m1 = m2;
            c2 = a + g * (b - a); m2 = magnitudeAt(xw, c2, sampleRate);
        }
    }
    r.found = true;
    r.hz = 0.5 * (a + b);
    return r;
}

double centsFromMidi(double hz, double midi) {
    double ref = 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
    return 1200.0 * std::log2(hz / ref);
}

}  // namespace synth
