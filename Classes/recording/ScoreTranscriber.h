// Transcription of a recorded take into notated events: glissandi as grace notes, chords, the beat
// grid and meter, onsets quantised to sixteenths or eighth-note triplets, note lengths and rests as
// a musician writes them, the melody on one staff (a grand staff where a bass sounds under it).
#pragma once

#include <string>
#include <vector>

#include "recording/BeatGrid.h"
#include "recording/PerformanceTake.h"

// Time in divisions: kDivisionsPerQuarter per quarter note, so sixteenths (3) and triplet eighths (4) are whole.
constexpr int kDivisionsPerQuarter = 12;
constexpr int kMiddleC = 60;

struct WrittenNote {
  int midiNote = 0;
  bool harmonic = false;
  bool tremolo = false;
  int slideFrom = 0;  // a bend: the open note it slid up from (written as a grace note), 0 for none
};

// A note or chord of one staff.
struct WrittenEvent {
  int start = 0;   // divisions from the metric origin (see Transcription)
  int length = 0;  // divisions
  std::vector<WrittenNote> notes;
  std::vector<int> graces;  // a glissando's notes before it (MIDI), in the order they sounded
};

// A tempo direction above a measure: words ("rit.", "accel.", "a tempo") and/or a metronome mark.
struct TempoMark {
  int measure = 0;              // index among the written measures
  const char* words = nullptr;  // null for a metronome mark alone
  int perMinute = 0;            // 0 for words alone
};

// Positions count divisions from the metric origin: the start of bar 1, or with a pickup the start
// of the full bar the pickup ends, so that barlines fall on multiples of measureLength(). The written
// score begins at scoreStart (0, or where the pickup bar begins).
struct Transcription {
  BeatGrid grid;
  int fifths = 0;  // key signature
  std::string title;
  int staffCount = 1;     // 1: the melody on one staff; 2: a grand staff, the bass under the tune
  bool bassClef = false;  // one staff only: a low melody is written in the bass clef
  int scoreStart = 0;
  int measureCount = 1;                 // written measures, the pickup among them
  std::vector<WrittenEvent> staves[2];  // upper (or only), lower; each sorted, none overlapping the next
  std::vector<bool> tripletBeat;        // per beat from the metric origin: eighth-note triplets, not sixteenths
  std::vector<TempoMark> tempoMarks;    // after the opening metronome mark, in measure order

  int beatLength() const { return grid.compound ? 18 : 12; }
  int measureLength() const { return grid.beatsPerBar * beatLength(); }
  bool hasPickup() const { return scoreStart > 0; }
  int measureStart(int m) const { return m == 0 ? scoreStart : m * measureLength(); }
  int measureEnd(int m) const { return (m + 1) * measureLength(); }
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
