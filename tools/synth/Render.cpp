// Pluck and tremolo rendering on top of the string model and the body.
// The tremolo is cut from a steady-state run and crossfaded over one stroke, so its wrap is continuous.
#include "Render.h"

#include <algorithm>
#include <cmath>

#include "Body.h"
#include "PluckedString.h"

namespace synth {

namespace {
constexpr double kPluckRms = 0.11;
constexpr double kPeak = 0.89;
}  // namespace

double ringSeconds(const Timbre& timbre, double hz) {
    double midi = 69.0 + 12.0 * std::log2(hz / 440.0);
    double x = std::clamp((midi - 38.0) / 48.0, 0.0, 1.0);
    return timbre.t60Low + (timbre.t60High - timbre.t60Low) * x;
}

void levelTo(std::vector<float>& x, double rms, double peak) {
    double sum = 0, top = 0;
    for (float v : x) {
        sum += (double)v * v;
        top = std::max(top, (double)std::fabs(v));
    }
    if (sum <= 0) return;
    double gain = rms / std::sqrt(sum / x.size());
    if (top * gain > peak) gain = peak / top;
    for (auto& v : x) v = (float)(v * gain);
}

std::vector<float> renderPluck(const Timbre& timbre, int string) {
    double hz = midiToHz(stringMidi(string));
    double seconds = std::clamp(ringSeconds(timbre, hz) + 0.5, 3.5, 5.5);
    size_t total = (size_t)(seconds * kSampleRate);
    size_t fade = (size_t)(0.5 * kSampleRate);

    PluckedString s(timbre, hz, 0xC0FFEE + (uint64_t)string * 7919 + timbre.name.size());
    Body body(timbre.bodyMix);
    std::vector<float> out(total);
    // A 2 ms lead-in of silence keeps the MP3 codec's pre-echo of the sharp attack off the first sample.
    const size_t leadIn = (size_t)(0.002 * kSampleRate);
    for (size_t n = 0; n < total; ++n) {
        if (n == leadIn) s.pluck(1.0);
        out[n] = n < leadIn ? 0.0f : (float)body.process(s.next());
    }

    // Level on the first half second, the part a listener judges loudness by.
    std::vector<float> head(out.begin(), out.begin() + (size_t)(0.5 * kSampleRate));
    double sum = 0, top = 0;
    for (float v : head) sum += (double)v * v;
    for (float v : out) top = std::max(top, (double)std::fabs(v));
    double gain = kPluckRms / std::sqrt(sum / head.size());
    if (top * gain > kPeak) gain = kPeak / top;
    for (size_t n = 0; n < total; ++n) {
        double w = 1.0;
        if (n >= total - fade) w = 0.5 + 0.5 * std::cos(kPi * (double)(n - (total - fade) + 1) / fade);
        out[n] = (float)(out[n] * gain * w);
    }
    return out;
}

int strokeIntervalFor(double periodSamples, int target) {
    int best = target;
    double bestErr = 1e9;
    int span = target * 8 / 100;
    for (int r = target - span; r <= target + span; ++r) {
        double cycles = r / periodSamples;
        double err = std::fabs(cycles - std::round(cycles)) + 1e-6 * std::abs(r - target);
        if (err < bestErr) {
            bestErr = err;
            best = r;
        }
    }
    return best;
}

TremoloLoop renderTremolo(int string) {
    const Timbre& timbre = forteTimbre();
    const double hz = midiToHz(stringMidi(string));
    TremoloLoop loop;
    loop.strokes = 28;
    loop.strokeSamples = strokeIntervalFor(kSampleRate / hz, (int)(kSampleRate / 14.0));
    const int r = loop.strokeSamples;
    const double cycles = std::round(r * hz / kSampleRate);
    PluckedString s(timbre, kSampleRate * cycles / r, 0x7E3010 + (uint64_t)string * 104729);
    const int length = r * loop.strokes;
    const int warmup = 14 * r;  // the touch damping makes the run steady within a few strokes
    const int contact = std::max((int)(0.002 * kSampleRate), (int)std::ceil(s.periodSamples()));

    Body body(timbre.bodyMix);
    std::vector<double> run(warmup + length);
    for (int n = 0; n < warmup + length; ++n) {
        int phase = n % r;
        int stroke = n / r;
        if (phase == r - contact) s.damp(0.4, contact);
        if (phase == 0) {
            // The outward stroke is a little weaker; the pattern repeats every two strokes. Both strokes
            // push the same way: the ringing is phase-locked to the strokes, an opposite push would cancel it.
            s.pluck(stroke % 2 == 0 ? 0.55 : 0.5);
        }
        run[n] = body.process(s.next());
    }

    // Loop = run[warmup, warmup + length), its last stroke crossfaded into the stroke before the start.
    loop.samples.resize(length);
    const int xfade = r;
    for (int n = 0; n < length; ++n) {
        double v = run[warmup + n];
        if (n >= length - xfade) {
            double t = (n - (length - xfade) + 0.5) / xfade;
            double w = 0.5 - 0.5 * std::cos(kPi * t);
            v = (1 - w) * v + w * run[warmup + n - length];
        }
        loop.samples[n] = (float)v;
    }
    levelTo(loop.samples, 0.12, kPeak);
    return loop;
}

}  // namespace synth
