// Pluck and tremolo rendering on top of the string model, the open strings and the board.
// The tremolo is cut from a steady-state run of repeated laps and crossfaded over one stroke at its wrap.
#include "Render.h"

#include <algorithm>
#include <cmath>

#include "Body.h"
#include "PluckedString.h"
#include "Strings.h"
#include "SympatheticStrings.h"

namespace synth {

namespace {
constexpr double kPluckRms = 0.11;
constexpr double kPeak = 0.89;
}  // namespace

double ringSeconds(const Timbre& timbre, double hz) { return stringSpec(timbre, hz).t60; }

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
  const double hz = midiToHz(stringMidi(string));
  const double seconds = std::clamp(ringSeconds(timbre, hz) + 0.5, 3.5, 5.5);
  const size_t total = (size_t)(seconds * kSampleRate);
  const size_t fade = (size_t)(0.5 * kSampleRate);

  PluckedString s(timbre, hz, 0xC0FFEE + (uint64_t)string * 7919 + timbre.name.size());
  SympatheticStrings halo(timbre, hz);
  Body body(timbre.bodyMix, hz);
  std::vector<float> out(total, 0.0f);
  for (size_t n = kLeadInSamples; n < total; ++n) {
    if (n == kLeadInSamples) s.pluck(1.0);
    double bridge = s.next();
    out[n] = (float)body.process(bridge + halo.process(bridge));
  }

  levelHeadAndFade(out, kLeadInSamples, fade);
  return out;
}

void levelHeadAndFade(std::vector<float>& out, size_t headFrom, size_t fade) {
  // Level on the first half second, the part a listener judges loudness by.
  double sum = 0, top = 0;
  const size_t head = (size_t)(0.5 * kSampleRate);
  const size_t total = out.size();
  for (size_t n = headFrom; n < headFrom + head; ++n) sum += (double)out[n] * out[n];
  for (float v : out) top = std::max(top, (double)std::fabs(v));
  double gain = kPluckRms / std::sqrt(sum / head);
  if (top * gain > kPeak) gain = kPeak / top;
  for (size_t n = 0; n < total; ++n) {
    double w = 1.0;
    if (n >= total - fade) w = 0.5 + 0.5 * std::cos(kPi * (double)(n - (total - fade) + 1) / fade);
    out[n] = (float)(out[n] * gain * w);
  }
}

int loopLengthFor(double periodSamples, int target) {
  int best = target;
  double bestErr = 1e9;
  for (int n = target - target * 6 / 100; n <= target + target * 6 / 100; ++n) {
    double cycles = n / periodSamples;
    double err = std::fabs(cycles - std::round(cycles)) + 1e-7 * std::abs(n - target);
    if (err < bestErr) {
      bestErr = err;
      best = n;
    }
  }
  return best;
}

TremoloLoop renderTremolo(int string) {
  const Timbre& timbre = forteTimbre();
  const double hz = midiToHz(stringMidi(string));
  TremoloLoop loop;
  loop.strokes = 28;
  const int length = loopLengthFor(kSampleRate / hz, (int)std::lround(kSampleRate / 14.0) * loop.strokes);
  // Retuned by well under a hundredth of a cent so that the loop holds a whole number of periods.
  const double cycles = std::round(length * hz / kSampleRate), period = length / cycles;

  // One lap of strokes, repeated on every lap so the loop's end flows into its start. The nail lets go at
  // a whole half period of the string, on the side that keeps the fundamental in phase with its ringing,
  // so the note keeps one clear pitch; the aimed times are jittered so that the intervals vary by about
  // 4 % (on the lowest strings the half periods alone do that). Levels vary by about 1 dB from stroke to
  // stroke (less the mean of each four, so the level holds over a quarter second), the outward stroke a
  // little weaker; directions alternate, and each stroke takes the string a little nearer or farther
  // from the bridge.
  Noise hand(0x7E3010 + (uint64_t)string * 104729);
  const double mean = (double)length / loop.strokes, half = 0.5 * period;
  const double grid = half / (std::sqrt(6.0) * mean);
  const double aim = std::sqrt(std::max(0.0, 0.04 * 0.04 - grid * grid));
  // Where the nail lands wanders most on the short top strings, whose strokes would otherwise sound alike.
  const double wander = 0.05 + 0.2 * stringSpec(timbre, hz).position;
  std::vector<double> interval(loop.strokes), db(loop.strokes), level(loop.strokes), point(loop.strokes);
  double sum = 0;
  for (int k = 0; k < loop.strokes; ++k) {
    interval[k] = 1.0 + aim * (hand.next() + hand.next() + hand.next());
    sum += interval[k];
    db[k] = 0.25 * (hand.next() + hand.next() + hand.next());
    point[k] = kPluckDistance * (1.0 + wander * hand.next());
  }
  std::vector<int> release(loop.strokes);
  double at = 0.5 * mean;  // the wrap falls between two strokes, in the ringing
  for (int k = 0; k < loop.strokes; ++k) {
    long halves = std::lround(at / half);
    release[k] = (int)std::lround(halves * half);
    double local = 0;
    for (int j = -2; j < 2; ++j) local += 0.25 * db[(k + j + loop.strokes) % loop.strokes];
    level[k] = (halves % 2 ? -0.55 : 0.55) * std::pow(10.0, (db[k] - local - (k % 2 ? 0.3 : 0.0)) / 20.0);
    at += interval[k] * length / sum;
  }
  // The nail meets the string and drags along it for 3 ms before it lets go.
  std::vector<int>& onset = loop.onsets;
  onset.resize(loop.strokes);
  for (int k = 0; k < loop.strokes; ++k) onset[k] = release[k] - (int)(0.003 * kSampleRate);

  PluckedString s(timbre, kSampleRate / period, 0x7E3011 + (uint64_t)string * 7);
  SympatheticStrings halo(timbre, hz);
  Body body(timbre.bodyMix, hz);
  const int laps = 3;  // two laps bring the string, the open strings and the board to their steady motion
  const int contact = std::max(s.shortestTouch(), (int)(0.005 * kSampleRate));
  // The touch before each stroke: light on the long low strings, whose strokes would otherwise stand out
  // of their slow ringing; firm on the short top strings, whose ringing would otherwise blur the strokes.
  const double touch = 0.1;
  std::vector<double> run((size_t)laps * length);
  for (int lap = 0; lap < laps; ++lap) {
    for (int n = 0, k = 0; n < length; ++n) {
      if (k < loop.strokes && n == onset[k]) s.scrape(3.0 * std::fabs(level[k]), 3.0);
      if (k < loop.strokes && n == release[k] - contact) s.damp(touch, contact);
      if (k < loop.strokes && n == release[k]) {
        s.setPluckPoint(point[k]);
        s.pluck(level[k], k % 2 ? -1.0 : 1.0, false);
        ++k;
      }
      double bridge = s.next();
      run[(size_t)lap * length + n] = body.process(bridge + halo.process(bridge));
    }
  }

  // Loop = the last lap, its last stroke crossfaded into the same stroke of the lap before.
  const size_t last = (size_t)(laps - 1) * length;
  loop.samples.resize(length);
  const int xfade = length - release[loop.strokes - 1];
  for (int n = 0; n < length; ++n) {
    double v = run[last + n];
    if (n >= length - xfade) {
      double t = (n - (length - xfade) + 0.5) / xfade;
      double w = 0.5 - 0.5 * std::cos(kPi * t);
      v = (1 - w) * v + w * run[last + n - length];
    }
    loop.samples[n] = (float)v;
  }
  levelTo(loop.samples, 0.12, kPeak);
  return loop;
}

}  // namespace synth
