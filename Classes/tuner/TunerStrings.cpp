// Each string's note is its sample's pitch raised by the key's open semitones (ZitherTuning); its
// degree and octave are read from the scale label the instrument shows for it in that key.
#include "tuner/TunerStrings.h"

#include <cmath>
#include <cstring>

#include "zither/ZitherTuning.h"

namespace {

const char* const kKeyNames[kKeyCount] = {"1=D", "1=G", "1=C", "1=F", "1=Bb", "1=A", "1=E"};
const char* const kSharpNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
const char* const kFlatNames[12] = {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"};

// "five--_ipad.png": the degree word, then one '-' per dot below or '+' per dot above.
void readLabel(const std::string& label, int* degree, int* octave) {
  static const struct {
    const char* word;
    int degree;
  } kWords[] = {{"one", 1}, {"two", 2}, {"three", 3}, {"five", 5}, {"six", 6}};
  *degree = 1;
  *octave = 0;
  size_t end = label.find_first_of("-+_");
  const std::string word = label.substr(0, end);
  for (const auto& w : kWords)
    if (word == w.word) *degree = w.degree;
  for (; end < label.size() && (label[end] == '-' || label[end] == '+'); ++end) *octave += label[end] == '-' ? -1 : 1;
}

}  // namespace

std::string tunerKeyName(int key) { return kKeyNames[key >= 1 && key <= kKeyCount ? key - 1 : 0]; }

std::string noteNameOf(int midiNote, int key) {
  const bool flats = key == 4 || key == 5;
  const int pitchClass = ((midiNote % 12) + 12) % 12;
  return std::string(flats ? kFlatNames[pitchClass] : kSharpNames[pitchClass]) + std::to_string(midiNote / 12 - 1);
}

double hzOfMidi(double midiNote, double a4Hz) { return a4Hz * std::pow(2.0, (midiNote - 69) / 12.0); }

std::array<TunerString, kXianCount> tunerStringsOf(int key, double a4Hz) {
  if (key < 1 || key > kKeyCount) key = 1;
  std::array<TunerString, kXianCount> strings;
  for (int i = 0; i < kXianCount; ++i) {
    TunerString& s = strings[static_cast<size_t>(i)];
    s.midiNote = xianPitch[i].midiNote + keyYinOf(key, i);
    readLabel(yinjieNameFor(key, i), &s.degree, &s.octave);
    s.name = noteNameOf(s.midiNote, key);
    s.hz = hzOfMidi(s.midiNote, a4Hz);
  }
  return strings;
}
