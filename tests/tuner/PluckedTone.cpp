// A sum of decaying sines per partial, scaled to the wanted peak, then the noise measured against
// the tone's first half second. Built optimised: the tests make many seconds of it.
#include "PluckedTone.h"

#include <algorithm>
#include <random>

size_t addPluckedTone(std::vector<float>& out, size_t at, const PluckedTone& tone, int rate) {
  const size_t lead = static_cast<size_t>(tone.leadSeconds * rate);
  const size_t length = static_cast<size_t>(tone.seconds * rate);
  if (out.size() < at + lead + length) out.resize(at + lead + length, 0.0f);
  std::mt19937 random(tone.seed);
  std::uniform_real_distribution<double> phase(0, 2 * M_PI);
  const double pluckAt = 0.13;  // of the string's length from the bridge: shapes the partials
  std::vector<double> sum(length, 0.0);
  for (int n = 1; n <= 24; ++n) {
    const double f = n * tone.hz * std::sqrt((1 + tone.inharmonicity * n * n) / (1 + tone.inharmonicity));
    if (f > 0.45 * rate) break;
    const double a = std::fabs(std::sin(n * M_PI * pluckAt)) / (n * std::sin(M_PI * pluckAt));
    const double tau = tone.decaySeconds / (1 + 0.35 * (n - 1));
    // Each partial by rotation (decay and turn per sample), no sine per sample.
    const double w = 2 * M_PI * f / rate;
    const double decay = std::exp(-1.0 / (tau * rate));
    const double cw = std::cos(w) * decay, sw = std::sin(w) * decay;
    const double p = phase(random);
    double re = a * std::cos(p), im = a * std::sin(p);
    for (size_t i = 0; i < length; ++i) {
      sum[i] += im;
      const double nre = re * cw - im * sw;
      im = re * sw + im * cw;
      re = nre;
    }
  }
  double peak = 0;
  for (size_t i = 0; i < std::min<size_t>(length, static_cast<size_t>(rate / 20)); ++i)
    peak = std::max(peak, std::fabs(sum[i]));
  const double scale = peak > 0 ? tone.amplitude / peak : 0;
  const size_t ramp = static_cast<size_t>(0.002 * rate);  // the finger leaves the string in 2 ms
  for (size_t i = 0; i < length; ++i) {
    const double gain = i < ramp ? static_cast<double>(i) / static_cast<double>(ramp) : 1.0;
    out[at + lead + i] += static_cast<float>(sum[i] * scale * gain);
  }
  if (tone.snrDb > 0) {
    double energy = 0;
    const size_t measured = std::min<size_t>(length, static_cast<size_t>(rate / 2));
    for (size_t i = 0; i < measured; ++i) energy += sum[i] * scale * sum[i] * scale;
    const double noise = std::sqrt(energy / static_cast<double>(measured)) * std::pow(10.0, -tone.snrDb / 20);
    std::normal_distribution<double> gauss(0, noise);
    for (size_t i = at; i < at + lead + length; ++i) out[i] += static_cast<float>(gauss(random));
  }
  return at + lead;
}
