// The judge of timed practice (跟奏): the song's notes, each due at a time of the lesson, against the
// plucks the player makes, each at the audio clock's time it was heard. Plain C++, no engine.
#pragma once

#include <cstddef>
#include <vector>

enum class Judgement {
  Pending,    // not yet played, still in time
  OnTime,     // the right string, within the on-time window
  Early,      // the right string, before the window
  Late,       // the right string, after the window
  Missed,     // its time passed unplayed
  Wrong,      // another string (or a pressed pluck of an open note) at its time
  Unpressed,  // its string plucked open where the note is written pressed
};

// How the log and the tests name a judgement ("on time", "open, not pressed" ...).
const char* judgementName(Judgement j);

// Right string and press, at any time the judge takes it.
inline bool isRightJudgement(Judgement j) {
  return j == Judgement::OnTime || j == Judgement::Early || j == Judgement::Late;
}

struct JudgedNote {
  double due = 0;        // lesson seconds at the lesson's tempo
  int xian = 0;          // string 0..20
  bool pressed = false;  // written off the open strings: plucked with the left part pressed
};

struct PlayedPluck {
  double at = 0;         // lesson seconds, by the audio clock
  int xian = 0;          // string 0..20
  bool pressed = false;  // the string was held pressed (left part on screen, Shift on the keys)
};

// What one pluck did: the note it was taken for (-1: none near, a pluck nobody asked for).
struct PluckVerdict {
  int note = -1;
  Judgement judgement = Judgement::Wrong;
  double offset = 0;  // seconds from the note's due time (negative: early)
};

class LessonJudge {
 public:
  // Windows at 100 %; at a slower tempo they widen by the same factor, as the notes spread.
  static constexpr double kOnTimeSeconds = 0.080;  // on time within this of the due time
  static constexpr double kCatchSeconds = 0.300;   // farther than this a pluck is taken for no note

  // `notes` in playing order; `tempo` the lesson's speed as a factor of the song's own (0.5 .. 1).
  LessonJudge(std::vector<JudgedNote> notes, double tempo);

  PluckVerdict pluck(const PlayedPluck& played);
  // Every note still pending whose time has passed beyond the catch window at `now` is missed; the
  // indices of those newly missed, in order.
  std::vector<int> passTime(double now);

  int noteCount() const { return static_cast<int>(notes_.size()); }
  const JudgedNote& note(int index) const { return notes_[static_cast<size_t>(index)]; }
  // Pending for an index out of range.
  Judgement judgement(int index) const;
  double offsetOf(int index) const;
  int strayPlucks() const { return strays_; }
  bool finished() const { return pending_ == 0; }
  double onTimeWindow() const { return kOnTimeSeconds / tempo_; }
  double catchWindow() const { return kCatchSeconds / tempo_; }

 private:
  // The note a pluck of `played` is taken for among pending notes in the catch window: -1 for none.
  int sameXianNote(const PlayedPluck& played, bool samePress) const;
  int nearestNote(double at) const;
  void judge(int index, Judgement judgement, double offset);

  std::vector<JudgedNote> notes_;
  std::vector<Judgement> judgements_;
  std::vector<double> offsets_;
  double tempo_;
  int pending_;
  int strays_ = 0;
};
