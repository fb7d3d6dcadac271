// Spelling a MIDI note in a major key: the letter, alteration and octave it is written with, and
// the accidentals a measure prints against the key signature and the notes before them.
#pragma once

#include <map>
#include <string_view>
#include <utility>

struct SpelledPitch {
  char step = 'C';  // "C".."B"
  int alter = 0;    // -1 flat, 0, 1 sharp
  int octave = 4;
};

// The key's own notes as in its scale; the others as the nearest fifths around the key (in D:
// D sharp, G sharp, C and F natural, B flat).
SpelledPitch spellInKey(int midiNote, int fifths);

// The alteration the key signature gives `step`.
int keySignatureAlter(char step, int fifths);

// Accidentals within one measure: what a note prints, given the key and the notes before it.
class MeasureAccidentals {
 public:
  explicit MeasureAccidentals(int fifths) : fifths_(fifths) {}
  // "sharp", "flat", "natural", or null when the note needs no sign; remembers it for the measure.
  // A tied continuation prints nothing but still counts.
  const char* accidentalFor(const SpelledPitch& pitch, bool tiedFromBefore);
  void newMeasure() { shown_.clear(); }

 private:
  int fifths_;
  std::map<std::pair<char, int>, int> shown_;  // (step, octave) -> alteration in force
};
