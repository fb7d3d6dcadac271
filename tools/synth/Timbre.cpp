// Parameter sets of the two timbres and the names and pitches of the 21 strings.
// Values were chosen by ear, by spectrograms and by the measurements of soundmeasure.
#include "Timbre.h"

#include <cmath>
#include <cstdio>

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

namespace {
const int kDegreeSemitones[5] = {0, 2, 4, 7, 9};
const int kDegreeNumber[5] = {1, 2, 3, 5, 6};
}  // namespace

int stringMidi(int string) { return 38 + 12 * (string / 5) + kDegreeSemitones[string % 5]; }

std::string pluckFileName(const std::string& prefix, int string) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s_%d_%d.mp3", prefix.c_str(), string / 5 + 1, kDegreeNumber[string % 5]);
  return buf;
}

std::string tremoloFileName(int string) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "yaozhi-%d-%d.mp3", string / 5 + 1, kDegreeNumber[string % 5]);
  return buf;
}

double midiToHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

}  // namespace synth
