// The two plucked timbres of the instrument ("zheng_forte" bright and hard, "zitherA" round and soft)
// as parameter sets of the string model, and the string layout of the instrument in key D.
#pragma once
#include <optional>
#include <string>

namespace synth {

constexpr double kSampleRate = 44100.0;
constexpr int kStringCount = 21;

struct Timbre {
  std::string name;
  double t60Low;        // decay of the fundamental (s) on the lowest string
  double t60High;       // decay of the fundamental (s) on the highest string
  double trebleDecay;   // scales the decay of the upper partials set by each string's winding
  double pickHardness;  // 0 soft flesh .. 1 hard nail: brightness of the excitation
  double attackMs;      // contact time: raised-cosine ramp of the excitation, keeps the onset free of a click
  double pickNoiseDb;   // level of the nail or flesh transient against the pluck (dB)
  double glideCents;    // how sharp a full-strength pluck starts before it settles
  double bodyMix;       // level of the soundboard's radiation relative to the direct string sound
};

const Timbre& forteTimbre();
const Timbre& softTimbre();
// Timbre by file prefix ("zheng_forte" or "zitherA"); empty when unknown.
std::optional<Timbre> timbreByName(const std::string& name);

// MIDI note of string i (0..20) in key D, from the instrument's string table.
int stringMidi(int string);
// Sample file name of string i: "<prefix>_<o>_<n>.mp3" or, for the tremolo, "yaozhi-<o>-<n>.mp3".
std::string pluckFileName(const std::string& prefix, int string);
std::string tremoloFileName(int string);

double midiToHz(double midi);

}  // namespace synth
