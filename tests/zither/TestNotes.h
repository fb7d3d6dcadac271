// Notes the tests expect, worked out independently of the code under test: the MIDI note of each
// string's sample, and the MIDI note a scale-label picture names in a key.
#pragma once

#include <cmath>
#include <map>
#include <string>

// String i's sample: D2 and the D major pentatonic upwards (string 20 is D6).
inline int sampleMidi(int i) {
  static const int kSteps[5] = {0, 2, 4, 7, 9};
  return 38 + 12 * (i / 5) + kSteps[i % 5];
}

// The degree word above the key's tonic in octave 4 ("one" of key D is D4), an octave down per '-'
// and up per '+'. Keys 1..7: D G C F Bb A E.
inline int labelMidi(int key, const std::string& name) {
  static const int kTonic[8] = {0, 62, 67, 60, 65, 70, 69, 64};
  static const std::map<std::string, int> kDegree = {{"one", 0},   {"one#", 1},  {"two", 2},  {"two#", 3},
                                                     {"three", 4}, {"four", 5},  {"five", 7}, {"five#", 8},
                                                     {"six", 9},   {"seven", 11}};
  const std::string stem = name.substr(0, name.size() - std::string("_ipad.png").size());
  const size_t marks = stem.find_first_of("-+");
  const std::string word = stem.substr(0, marks);
  int octave = 0;
  for (size_t c = marks == std::string::npos ? stem.size() : marks; c < stem.size(); ++c) {
    octave += stem[c] == '+' ? 1 : -1;
  }
  return kTonic[key] + kDegree.at(word) + 12 * octave;
}

inline double midiOfHz(double hz) { return 69.0 + 12.0 * std::log2(hz / 440.0); }
