// Transcription of a recorded take into notated events: glissandi as grace notes, chords, the beat
// grid, onsets and ends quantised to sixteenths or eighth-note triplets, treble and bass staves.
#pragma once

#include <string>
#include <vector>

#include "recording/BeatGrid.h"
#include "recording/PerformanceTake.h"

// Time in divisions: kDivisionsPerBeat per quarter note, so sixteenths (3) and triplet eighths (4) are whole.
constexpr int kDivisionsPerBeat = 12;
constexpr int kMiddleC = 60;  // notes from here up are written on the treble staff

struct WrittenNote {
  int midiNote = 0;
  bool harmonic = false;
  bool tremolo = false;
  int slideFrom = 0;  // a bend: the open note it slid up from (written as a grace note), 0 for none
};

// A note or chord of one staff.
struct WrittenEvent {
  int start = 0;   // divisions since the score's first beat
  int length = 0;  // divisions
  std::vector<WrittenNote> notes;
  std::vector<int> graces;  // a glissando's notes before it (MIDI), in the order they sounded
};

struct Transcription {
  BeatGrid grid;
  int fifths = 0;  // key signature
  std::string title;
  int measureCount = 1;
  std::vector<WrittenEvent> staves[2];  // treble, bass; each sorted, none overlapping the next
  // Per beat of the score: written in eighth-note triplets rather than sixteenths.
  std::vector<bool> tripletBeat;
  int measureLength() const { return grid.beatsPerBar * kDivisionsPerBeat; }
  bool isTripletBeat(int beat) const {
    return beat >= 0 && beat < static_cast<int>(tripletBeat.size()) && tripletBeat[beat];
  }
};

// Strings in order, each under this much after the last, are a glissando (three strings or more).
constexpr double kGlissandoGapSeconds = 0.06;
// Notes within this much of a chord's first note sound with it.
constexpr double kChordSeconds = 0.03;

Transcription transcribe(const PerformanceTake& take);

// Fifths of the key signature of key `biandiao` 1..7 ("D", "G", "C", "F", "Bb", "A", "E"); C for others.
int keyFifths(int biandiao);
