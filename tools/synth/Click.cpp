// A click as a woodblock sounds: two damped partials a little out of tune with each other and a
// burst of noise at the strike, falling away within a few tens of milliseconds.
#include "Click.h"

#include <cmath>
#include <cstdint>

#include "Render.h"
#include "Timbre.h"

namespace synth {

std::vector<float> renderClick(bool strong) {
  const double rate = kSampleRate;
  const double pi = 3.14159265358979323846;
  const double f1 = strong ? 1760.0 : 1320.0;
  const double f2 = f1 * 2.71;
  const double level = strong ? 0.8 : 0.55;
  const size_t length = static_cast<size_t>(0.08 * rate);
  std::vector<float> out(kLeadInSamples + length, 0.0f);
  uint32_t noise = 0x2545F491u;  // fixed seed: the same file at every build
  for (size_t i = 0; i < length; ++i) {
    const double t = i / rate;
    noise ^= noise << 13;
    noise ^= noise >> 17;
    noise ^= noise << 5;
    const double white = (noise / 4294967295.0) * 2 - 1;
    const double body =
        std::sin(2 * pi * f1 * t) * std::exp(-t / 0.012) + 0.4 * std::sin(2 * pi * f2 * t) * std::exp(-t / 0.005);
    const double strike = white * std::exp(-t / 0.0015);
    const double fade = i + 64 < length ? 1.0 : (length - i) / 64.0;  // ends on exact silence
    out[kLeadInSamples + i] = static_cast<float>(level * (0.85 * body + 0.3 * strike) * fade);
  }
  return out;
}

}  // namespace synth
