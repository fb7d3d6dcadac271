// Renders the instrument's sample bank: one pluck of a string, and the seamless tremolo loop of a string.
// Output is mono at kSampleRate, levelled so that every file of the bank plays at a similar loudness.
#pragma once
#include <vector>

#include "Timbre.h"

namespace synth {

// One pluck of string 0..20: onset ramp, natural decay, tail faded to exact silence.
std::vector<float> renderPluck(const Timbre& timbre, int string);

struct TremoloLoop {
    std::vector<float> samples;  // loops seamlessly: the last sample flows into the first
    int strokeSamples = 0;       // re-pluck interval
    int strokes = 0;             // re-plucks per loop (even: strokes alternate a little in strength)
};

// Rapid even re-plucks of string 0..20, about 14 a second.
TremoloLoop renderTremolo(int string);

// Re-pluck interval near `target` (samples, within +-8%) that holds the closest to a whole number of
// string periods. The tremolo string is then retuned by at most 0.5 / interval (under 0.3 cent) so the
// interval holds an exact number of periods: every stroke meets the ringing in the same phase.
int strokeIntervalFor(double periodSamples, int target);

// Decay time (T60, s) of the fundamental of a string sounding `hz` in `timbre`.
double ringSeconds(const Timbre& timbre, double hz);

// Scales `x` so that its RMS is `rms`, then lowers it if its peak exceeds `peak`.
void levelTo(std::vector<float>& x, double rms, double peak);

}  // namespace synth
