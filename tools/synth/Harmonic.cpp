// A string touched at its middle keeps the partials with a node there (the even ones) and loses the
// odd ones within the touch: the octave string rings on, the open string's onset dies in ~15 ms.
#include "Harmonic.h"

#include <algorithm>
#include <cmath>

#include "Body.h"
#include "PluckedString.h"
#include "Render.h"

namespace synth {

namespace {
constexpr double kTouchSeconds = 0.015;  // the odd partials fall silent under the finger in this time
constexpr double kOnsetMix = 0.5;        // level of the open string's onset against the octave
}  // namespace

std::vector<float> renderHarmonic(const Timbre& timbre, int string) {
  const double hz = midiToHz(stringMidi(string));
  // Softer and purer than a pluck: the finger at the middle filters the attack as well.
  Timbre octave = timbre;
  octave.pickHardness *= 0.4;
  octave.pickNoiseDb -= 10.0;
  octave.t60Low *= 1.3;
  octave.t60High *= 1.3;
  const double seconds = std::clamp(ringSeconds(octave, 2 * hz) + 0.5, 3.0, 5.5);
  const size_t total = (size_t)(seconds * kSampleRate);
  const size_t fade = (size_t)(0.5 * kSampleRate);
  const size_t leadIn = kLeadInSamples;  // the codec's pre-echo stays inside the silent lead-in
  const size_t touch = (size_t)(kTouchSeconds * kSampleRate);
  const uint64_t seed = 0xFA7A0 + (uint64_t)string * 6151 + timbre.name.size();

  PluckedString ringing(octave, 2 * hz, seed);
  PluckedString open(timbre, hz, seed + 1);
  Body body(timbre.bodyMix, hz);  // driven at this string's bridge
  std::vector<float> out(total);
  for (size_t n = 0; n < total; ++n) {
    if (n == leadIn) {
      ringing.pluck(1.0);
      open.pluck(1.0);
    }
    double v = 0.0;
    if (n >= leadIn) {
      v = ringing.next();
      const size_t t = n - leadIn;
      if (t < touch) v += kOnsetMix * open.next() * (0.5 + 0.5 * std::cos(kPi * (double)t / touch));
    }
    out[n] = (float)body.process(v);
  }
  // Level on the first half second as the plucks are; the tail fades to exact silence.
  levelHeadAndFade(out, 0, fade);
  return out;
}

}  // namespace synth
