// The 21 strings as the tuner shows them for a key and an A4 reference: the degree with its octave
// dots (as the instrument's scale labels have them), the note name and the frequency.
#pragma once

#include <array>
#include <string>

#include "zither/XianPitch.h"

constexpr int kTunerLowestA4 = 435;
constexpr int kTunerHighestA4 = 445;
constexpr int kTunerDefaultA4 = 440;

struct TunerString {
  int midiNote = 0;  // the open string's pitch in the key
  int degree = 1;    // 1, 2, 3, 4, 5, 6 or 7
  int octave = 0;    // dots: below the degree when negative, above when positive
  std::string name;  // "A2", "F#3", "Bb4"
  double hz = 0;     // at the reference
};

// "1=D" .. "1=E" for key 1..7 (others read key 1).
std::string tunerKeyName(int key);
// Note name of a MIDI note, with flats in the keys of F and Bb and sharps in the others.
std::string noteNameOf(int midiNote, int key);
double hzOfMidi(double midiNote, double a4Hz);

// The strings of `key` (1..7) with A4 at `a4Hz`.
std::array<TunerString, kXianCount> tunerStringsOf(int key, double a4Hz);
