// Matching plucks to notes: a pluck is taken for a pending note of its own string and press when one
// is near (one on time before the earliest), else of its string pressed otherwise, else for the
// nearest note of another string, which it spoils.
#include "songs/LessonJudge.h"

#include <algorithm>
#include <cmath>
#include <utility>

LessonJudge::LessonJudge(std::vector<JudgedNote> notes, double tempo)
    : notes_(std::move(notes)),
      judgements_(notes_.size(), Judgement::Pending),
      offsets_(notes_.size(), 0.0),
      tempo_(tempo > 0 ? tempo : 1.0),
      pending_(static_cast<int>(notes_.size())) {}

Judgement LessonJudge::judgement(int index) const {
  return index >= 0 && index < noteCount() ? judgements_[static_cast<size_t>(index)] : Judgement::Pending;
}

double LessonJudge::offsetOf(int index) const {
  return index >= 0 && index < noteCount() ? offsets_[static_cast<size_t>(index)] : 0.0;
}

void LessonJudge::judge(int index, Judgement judgement, double offset) {
  judgements_[static_cast<size_t>(index)] = judgement;
  offsets_[static_cast<size_t>(index)] = offset;
  --pending_;
}

int LessonJudge::sameXianNote(const PlayedPluck& played, bool samePress) const {
  int earliest = -1, onTime = -1;
  double onTimeDistance = 0;
  for (int k = 0; k < noteCount(); ++k) {
    const JudgedNote& n = notes_[static_cast<size_t>(k)];
    if (judgements_[static_cast<size_t>(k)] != Judgement::Pending || n.xian != played.xian) continue;
    if ((n.pressed == played.pressed) != samePress) continue;
    const double distance = std::fabs(played.at - n.due);
    if (distance > catchWindow()) continue;
    if (earliest < 0) earliest = k;
    if (distance <= onTimeWindow() && (onTime < 0 || distance < onTimeDistance)) {
      onTime = k;
      onTimeDistance = distance;
    }
  }
  // A late pluck of a repeated note belongs to the earlier one, unless it is on time for the later.
  return onTime >= 0 ? onTime : earliest;
}

int LessonJudge::nearestNote(double at) const {
  int nearest = -1;
  double best = 0;
  for (int k = 0; k < noteCount(); ++k) {
    if (judgements_[static_cast<size_t>(k)] != Judgement::Pending) continue;
    const double distance = std::fabs(at - notes_[static_cast<size_t>(k)].due);
    if (distance <= catchWindow() && (nearest < 0 || distance < best)) {
      nearest = k;
      best = distance;
    }
  }
  return nearest;
}

PluckVerdict LessonJudge::pluck(const PlayedPluck& played) {
  PluckVerdict verdict;
  int k = sameXianNote(played, true);
  if (k >= 0) {
    const double offset = played.at - notes_[static_cast<size_t>(k)].due;
    verdict.judgement = std::fabs(offset) <= onTimeWindow() ? Judgement::OnTime
                        : offset < 0                        ? Judgement::Early
                                                            : Judgement::Late;
  } else if ((k = sameXianNote(played, false)) >= 0) {
    verdict.judgement = notes_[static_cast<size_t>(k)].pressed ? Judgement::Unpressed : Judgement::Wrong;
  } else if ((k = nearestNote(played.at)) >= 0) {
    verdict.judgement = Judgement::Wrong;
  } else {
    ++strays_;
    return verdict;
  }
  verdict.note = k;
  verdict.offset = played.at - notes_[static_cast<size_t>(k)].due;
  judge(k, verdict.judgement, verdict.offset);
  return verdict;
}

std::vector<int> LessonJudge::passTime(double now) {
  std::vector<int> missed;
  for (int k = 0; k < noteCount(); ++k) {
    if (judgements_[static_cast<size_t>(k)] != Judgement::Pending) continue;
    if (now - notes_[static_cast<size_t>(k)].due <= catchWindow()) continue;
    judge(k, Judgement::Missed, 0);
    missed.push_back(k);
  }
  return missed;
}

const char* judgementName(Judgement j) {
  switch (j) {
    case Judgement::OnTime:
      return "on time";
    case Judgement::Early:
      return "early";
    case Judgement::Late:
      return "late";
    case Judgement::Missed:
      return "missed";
    case Judgement::Wrong:
      return "wrong";
    case Judgement::Unpressed:
      return "open, not pressed";
    case Judgement::Pending:
      break;
  }
  return "pending";
}
