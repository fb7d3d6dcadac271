// The beat of a performance found from its onsets: the beats as they were played (following a
// ritardando or accelerando), the metrical level a musician counts, the meter and the first downbeat.
#pragma once

#include <vector>

struct BeatGrid {
  std::vector<double> beatSeconds;  // every beat in time order; beat 0 lies at or before the first onset
  double secondsPerBeat = 1.0;      // the main tempo: the median beat
  bool compound = false;            // the beat is a dotted quarter of three eighths (3/8, 6/8), else a quarter
  int beatsPerBar = 4;              // 2, 3, 4 quarters, or 1 (3/8), 2 (6/8) dotted quarters
  int firstDownbeat = 0;            // the beat that opens bar 1; the onsets before it are a pickup
  bool steady = false;              // false: nothing steady was found, so quarter = 60 in 4/4 from the first onset

  // Fractional beat number of a time, between beats as played, beyond them at the nearest beat's pace.
  double beatOf(double seconds) const;
  // Beats per minute around `beat` (the mean of the beats from `beat` to `beat` + `span`).
  double tempoAt(int beat, int span) const;
  int tempo() const;  // the main tempo in beats (quarters or dotted quarters) per minute, rounded
  int timeBeats() const { return compound ? 3 * beatsPerBar : beatsPerBar; }  // the time signature
  int timeBeatType() const { return compound ? 8 : 4; }
};

struct BeatOnset {
  double seconds;  // onset of a note or chord
  double weight;   // its accent: fuller chords weigh more (1 for a plain note)
  int pitch = 0;   // its highest note (MIDI), for finding repeated figures
};

// The beat: the pulse the onsets sit on (followed through tempo changes), counted at the level
// whose tempo and rhythm a musician would write (a beat of 40 to 160 a minute with the notes on its
// halves and quarters, or thirds in compound time), in the meter whose downbeats carry the accents
// and long notes. Fewer than three onsets, or no pulse, are not steady.
BeatGrid estimateBeatGrid(const std::vector<BeatOnset>& onsets);
