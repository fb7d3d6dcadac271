// The verdict on a timed practice: how many notes were right, on time and missed, in the whole song
// and per phrase, a score and its stars. Phrases come from the song's own rhythm. Plain C++.
#pragma once

#include <vector>

#include "songs/LessonJudge.h"

// Beat units of a quarter note in the song database's `beat` column.
constexpr float kBeatUnitsPerQuarter = 8;

// The first note index of each phrase of a song whose notes start at `beats` (beat units, playing
// order, chord notes sharing a beat): a phrase ends after a group held two quarters or more (a
// long note, or a note and a rest) once it has at least kMinPhraseGroups groups. Empty for no notes.
constexpr int kMinPhraseGroups = 4;
std::vector<int> phraseStarts(const std::vector<float>& beats);

struct Tally {
  int notes = 0;
  int right = 0;   // right string and press, at any time the judge took it
  int onTime = 0;  // of those, within the on-time window
  int early = 0;
  int late = 0;
  int missed = 0;
  int wrong = 0;  // another string, or open where the note is pressed
};

struct PhraseTally {
  int firstNote = 0;
  int lastNote = 0;  // inclusive
  Tally tally;
};

struct LessonVerdict {
  Tally whole;
  std::vector<PhraseTally> phrases;
  int strayPlucks = 0;  // plucks taken for no note
  int score = 0;        // 0..100: on time counts whole, early or late half, per note
  int stars = 0;        // 0..3 (scoreStars)
};

// Stars for a score: 3 from 90, 2 from 70, 1 from 50, else 0.
int scoreStars(int score);
// The verdict on `judge` (notes not yet judged count as missed), phrases from `starts`.
LessonVerdict verdictOf(const LessonJudge& judge, const std::vector<int>& starts);
