// The beat of a performance found from its onsets: the tempo (beat length and where beat 0 lies)
// and the meter (2/4, 3/4 or 4/4), for quantising a transcription and for the MIDI file's tempo.
#pragma once

#include <vector>

struct BeatGrid {
  double secondsPerBeat = 1.0;  // a quarter note
  double origin = 0;            // seconds of beat 0
  int beatsPerBar = 4;
  bool steady = false;  // false: nothing steady was found, so quarter = 60 in 4/4 from the first onset

  double beatOf(double seconds) const { return (seconds - origin) / secondsPerBeat; }
  int tempo() const;  // quarter notes per minute, rounded
};

struct BeatOnset {
  double seconds;  // onset of a note or chord
  double weight;   // its accent: longer notes and fuller chords weigh more (1 for a plain note)
};

// Tempo from 40 to 180 quarters a minute: the beat length whose grid of sixteenths and eighth-note
// triplets the onsets fit best, with onsets on most beats and few between them, refined by least
// squares. The first onset is on beat 0. Fewer than three onsets, or a poor fit, are not steady.
BeatGrid estimateBeatGrid(const std::vector<BeatOnset>& onsets);

// The grid point nearest to `beats` among sixteenths and eighth-note triplets, in beats.
double nearestSubdivision(double beats);
