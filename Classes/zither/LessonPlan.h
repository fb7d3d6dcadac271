// When each note and click of a lesson falls due: the span of bars it plays (the whole song, from a
// bar on, or a loop repeated until stopped), at a tempo of the song's own (a factor), after an
// optional count-in bar of clicks. Plain C++, in seconds of the lesson from its start.
#pragma once

#include <vector>

#include "zither/NotationLayout.h"

// One note of the song as the lesson times it.
struct TimedNote {
  int onset = 0;    // beat units
  double time = 0;  // seconds from the song's start at its own tempo
  int tempo = 60;   // quarters a minute of the gap before it (positive)
};

// Song seconds at beat unit `unit`, through the tempo of each gap between notes (the first note's
// tempo before it, the last one's after it).
double songSecondsAt(const std::vector<TimedNote>& notes, double unit);

struct LessonChoice {
  double tempoFactor = 1.0;  // 0.5, 0.75 or 1: every gap lasts 1 / factor as long
  bool countIn = false;      // one bar of clicks before the first note
  int firstBar = 0;          // bar index the lesson starts at
  int lastBar = -1;          // a loop's last bar; -1: to the end of the song
  bool loop = false;         // firstBar..lastBar again and again
  double leadIn = 1.0;       // seconds from the start to the first note (to the count-in's first click)
};

struct LessonClick {
  double due = 0;       // lesson seconds
  bool strong = false;  // the first beat of a bar
};

class LessonPlan {
 public:
  LessonPlan() = default;
  LessonPlan(const std::vector<TimedNote>& notes, const std::vector<NotationBar>& bars, const LessonChoice& choice);

  // Positions count the notes as they come, pass after pass: a loop has no last one.
  bool hasNote(long position) const;
  int noteAt(long position) const;      // index into the song's notes
  double noteDue(long position) const;  // lesson seconds
  int passOf(long position) const;
  long notesPerPass() const { return static_cast<long>(notes_.size()); }
  // The position of the first note of the pass after `position`'s (a loop's restart).
  long nextPassStart(long position) const;

  // Clicks: the count-in's, then every beat of the span, pass after pass (when `metronome`).
  bool hasClick(long position, bool metronome) const;
  LessonClick clickAt(long position) const;

  double firstNoteDue() const { return passStart_; }
  double passSeconds() const { return passSeconds_; }
  bool loops() const { return loop_; }
  int firstBar() const { return firstBar_; }
  int lastBar() const { return lastBar_; }

 private:
  std::vector<int> notes_;            // the span's notes, in order
  std::vector<double> noteOffsets_;   // seconds from its pass's start
  std::vector<LessonClick> beats_;    // one pass's beats, from its pass's start
  std::vector<LessonClick> countIn_;  // from the lesson's start
  double passStart_ = 0;              // lesson seconds of the first pass's start
  double passSeconds_ = 0;
  bool loop_ = false;
  int firstBar_ = 0, lastBar_ = -1;
};
