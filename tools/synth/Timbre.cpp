// Parameter sets of the two timbres and the names and pitches of the 21 strings.
// Values were chosen by ear and by looking at spectrograms of rendered plucks.
#include "Timbre.h"

#include <cmath>
#include <cstdio>

namespace synth {

const Timbre& forteTimbre() {
    static const Timbre t{"zheng_forte", 5.0, 3.2, 0.9, 0.9, 0.6, 0.13, -0.12, 0.035, 0.55};
    return t;
}

const Timbre& softTimbre() {
    static const Timbre t{"zitherA", 4.6, 2.8, 0.28, 0.25, 2.5, 0.22, -0.08, 0.012, 0.7};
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

int stringMidi(int string) {
    return 38 + 12 * (string / 5) + kDegreeSemitones[string % 5];
}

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

double midiToHz(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

}  // namespace synth
