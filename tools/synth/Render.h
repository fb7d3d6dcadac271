// Renders the instrument's sample bank: one pluck of a string, and the seamless tremolo loop of a string.
// Output is mono at kSampleRate, levelled so that every file of the bank plays at a similar loudness.
#pragma once
#include <vector>

#include "Timbre.h"

namespace synth {

// Silence before the first pluck of a file: one MP3 granule, so the codec's pre-echo of the attack stays off
// sample 0 and the file starts at exactly 0. The engine starts a one-shot just before its attack, so the
// lead-in is never heard.
constexpr size_t kLeadInSamples = 576;

// One pluck of string 0..20: a silent lead-in, the pluck, its natural decay, the tail faded to exact silence.
std::vector<float> renderPluck(const Timbre& timbre, int string);

struct TremoloLoop {
  std::vector<float> samples;  // loops seamlessly: the last sample flows into the first
  int strokes = 0;             // re-plucks per loop (even: in and out strokes alternate)
  std::vector<int> onsets;     // sample where each stroke's nail meets the string
};

// Rapid re-plucks of string 0..20, about 14 a second, alternating in direction, each a little different.
TremoloLoop renderTremolo(int string);

// Loop length within 6 % of `target` samples that holds the closest to a whole number of string periods.
int loopLengthFor(double periodSamples, int target);

// Decay time (T60, s) of the fundamental of a string sounding `hz` in `timbre`.
double ringSeconds(const Timbre& timbre, double hz);

// A pluck's level and tail: scaled so that the half second from `headFrom` has the plucks' RMS (lowered
// if the peak would pass 0.89), the last `fade` samples faded to exact silence.
void levelHeadAndFade(std::vector<float>& out, size_t headFrom, size_t fade);

// Scales `x` so that its RMS is `rms`, then lowers it if its peak exceeds `peak`.
void levelTo(std::vector<float>& x, double rms, double peak);

}  // namespace synth
