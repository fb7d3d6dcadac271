// Parameter sets of the two timbres and the names and pitches of the 21 strings.
// Values were chosen by ear, by spectrograms and by the measurements of soundmeasure.
#include "Timbre.h"

#include <cmath>
#include <cstdio>

#include "zither/XianPitch.h"

namespace synth {

const Timbre& forteTimbre() {
  static const Timbre t{"zheng_forte", 6.0, 3.8, 1.0, 0.9, 0.3, -14.0, 4.0, 8.0};
  return t;
}

const Timbre& softTimbre() {
  static const Timbre t{"zitherA", 5.6, 3.5, 0.75, 0.25, 2.0, -26.0, 2.5, 9.0};
  return t;
}

std::optional<Timbre> timbreByName(const std::string& name) {
  if (name == forteTimbre().name) return forteTimbre();
  if (name == softTimbre().name) return softTimbre();
  return std::nullopt;
}

static_assert(kStringCount == kXianCount, "the instrument's strings");

int stringMidi(int string) { return xianPitchOf(string).midiNote; }

std::string pluckFileName(const std::string& prefix, int string) {
  const XianPitch& pitch = xianPitchOf(string);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s_%d_%d.mp3", prefix.c_str(), pitch.octave, pitch.degree);
  return buf;
}

std::string tremoloFileName(int string) {
  const XianPitch& pitch = xianPitchOf(string);
  char buf[64];
  std::snprintf(buf, sizeof buf, "yaozhi-%d-%d.mp3", pitch.octave, pitch.degree);
  return buf;
}

double midiToHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

}  // namespace synth
