// The lesson's timing: song seconds of each note and beat of the span, stretched by the tempo
// factor, after the lead-in and the count-in, repeated pass after pass for a loop.
#include "zither/LessonPlan.h"

#include <algorithm>
#include <cmath>

namespace {

// A pass shorter than this (an empty or damaged span) does not make a loop spin.
constexpr double kShortestPass = 0.05;

double secondsPerUnit(int tempo) { return 60.0 / std::max(tempo, 1) / kUnitsPerQuarter; }

}  // namespace

double songSecondsAt(const std::vector<TimedNote>& notes, double unit) {
  if (notes.empty()) return unit * secondsPerUnit(60);
  if (unit <= notes.front().onset)
    return notes.front().time - (notes.front().onset - unit) * secondsPerUnit(notes.front().tempo);
  for (size_t k = 1; k < notes.size(); ++k) {
    if (unit <= notes[k].onset) return notes[k - 1].time + (unit - notes[k - 1].onset) * secondsPerUnit(notes[k].tempo);
  }
  return notes.back().time + (unit - notes.back().onset) * secondsPerUnit(notes.back().tempo);
}

LessonPlan::LessonPlan(const std::vector<TimedNote>& notes, const std::vector<NotationBar>& bars,
                       const LessonChoice& choice) {
  const double factor = choice.tempoFactor > 0 ? choice.tempoFactor : 1.0;
  const int barCount = static_cast<int>(bars.size());
  firstBar_ = barCount > 0 ? std::min(std::max(choice.firstBar, 0), barCount - 1) : 0;
  lastBar_ =
      choice.lastBar < 0 || barCount == 0 ? barCount - 1 : std::min(std::max(choice.lastBar, firstBar_), barCount - 1);
  const bool wholeSongEnd = choice.lastBar < 0;
  loop_ = choice.loop && barCount > 0;
  // The span in beat units and song seconds; the song's own start stays at its time 0.
  const int startUnit = barCount > 0 ? bars[firstBar_].onset : 0;
  const int endUnit = barCount > 0 ? bars[lastBar_].onset + bars[lastBar_].units() : 0;
  const double startTime = firstBar_ == 0 ? 0.0 : songSecondsAt(notes, startUnit);
  const double endTime = songSecondsAt(notes, endUnit);
  for (int i = 0; i < static_cast<int>(notes.size()); ++i) {
    if (notes[i].onset < startUnit) continue;
    if (!wholeSongEnd && notes[i].onset >= endUnit) continue;
    notes_.push_back(i);
    noteOffsets_.push_back((notes[i].time - startTime) / factor);
  }
  passSeconds_ = std::max((endTime - startTime) / factor, kShortestPass);
  for (int b = firstBar_; b <= lastBar_ && b >= 0; ++b) {
    const NotationBar& bar = bars[b];
    for (int u = 0; u < bar.units(); u += bar.beatUnits())
      beats_.push_back(LessonClick{(songSecondsAt(notes, bar.onset + u) - startTime) / factor, u == 0});
  }
  passStart_ = choice.leadIn;
  if (choice.countIn && barCount > 0) {
    const NotationBar& bar = bars[firstBar_];
    const double beat = (songSecondsAt(notes, startUnit + bar.beatUnits()) - songSecondsAt(notes, startUnit)) / factor;
    const int count = (bar.units() + bar.beatUnits() - 1) / bar.beatUnits();
    for (int k = 0; k < count; ++k) countIn_.push_back(LessonClick{choice.leadIn + k * beat, k == 0});
    passStart_ += count * beat;
  }
}

bool LessonPlan::hasNote(long position) const {
  if (position < 0 || notes_.empty()) return false;
  return loop_ || position < notesPerPass();
}

int LessonPlan::noteAt(long position) const { return hasNote(position) ? notes_[position % notesPerPass()] : -1; }

int LessonPlan::passOf(long position) const {
  return notes_.empty() || position < 0 ? 0 : static_cast<int>(position / notesPerPass());
}

double LessonPlan::noteDue(long position) const {
  if (!hasNote(position)) return 0;
  return passStart_ + passOf(position) * passSeconds_ + noteOffsets_[position % notesPerPass()];
}

long LessonPlan::nextPassStart(long position) const { return (passOf(position) + 1L) * notesPerPass(); }

bool LessonPlan::hasClick(long position, bool metronome) const {
  if (position < 0) return false;
  const long counted = static_cast<long>(countIn_.size());
  if (position < counted) return true;
  if (!metronome || beats_.empty()) return false;
  return loop_ || position - counted < static_cast<long>(beats_.size());
}

LessonClick LessonPlan::clickAt(long position) const {
  const long counted = static_cast<long>(countIn_.size());
  if (position < 0) return LessonClick{};
  if (position < counted) return countIn_[position];
  if (beats_.empty()) return LessonClick{};
  const long k = position - counted;
  const long n = static_cast<long>(beats_.size());
  LessonClick click = beats_[k % n];
  click.due += passStart_ + (k / n) * passSeconds_;
  return click;
}
