// Phrases from the notes' beats, tallies of the judgements, the score and its stars.
#include "songs/LessonVerdict.h"

#include <cmath>

namespace {

constexpr float kPhraseEndQuarters = 2;

void count(Tally& tally, Judgement j) {
  ++tally.notes;
  switch (j) {
    case Judgement::OnTime:
      ++tally.right;
      ++tally.onTime;
      break;
    case Judgement::Early:
      ++tally.right;
      ++tally.early;
      break;
    case Judgement::Late:
      ++tally.right;
      ++tally.late;
      break;
    case Judgement::Wrong:
    case Judgement::Unpressed:
      ++tally.wrong;
      break;
    case Judgement::Pending:
    case Judgement::Missed:
      ++tally.missed;
      break;
  }
}

}  // namespace

std::vector<int> phraseStarts(const std::vector<float>& beats) {
  std::vector<int> starts;
  if (beats.empty()) return starts;
  starts.push_back(0);
  int groups = 0;
  for (size_t k = 0; k < beats.size(); ++k) {
    if (k + 1 < beats.size() && beats[k + 1] == beats[k]) continue;  // inside a chord
    ++groups;
    if (k + 1 >= beats.size()) break;
    const float held = (beats[k + 1] - beats[k]) / kBeatUnitsPerQuarter;
    if (held >= kPhraseEndQuarters && groups >= kMinPhraseGroups) {
      starts.push_back(static_cast<int>(k + 1));
      groups = 0;
    }
  }
  return starts;
}

int scoreStars(int score) { return score >= 90 ? 3 : score >= 70 ? 2 : score >= 50 ? 1 : 0; }

LessonVerdict verdictOf(const LessonJudge& judge, const std::vector<int>& starts) {
  LessonVerdict verdict;
  verdict.strayPlucks = judge.strayPlucks();
  const int n = judge.noteCount();
  size_t phrase = 0;
  for (int k = 0; k < n; ++k) {
    if (phrase < starts.size() && starts[phrase] == k) {
      verdict.phrases.push_back(PhraseTally{k, k, Tally{}});
      ++phrase;
    }
    if (verdict.phrases.empty()) verdict.phrases.push_back(PhraseTally{k, k, Tally{}});
    verdict.phrases.back().lastNote = k;
    count(verdict.phrases.back().tally, judge.judgement(k));
    count(verdict.whole, judge.judgement(k));
  }
  if (n > 0) {
    const double points = verdict.whole.onTime + 0.5 * (verdict.whole.early + verdict.whole.late);
    verdict.score = static_cast<int>(std::floor(100.0 * points / n + 1e-9));
  }
  verdict.stars = scoreStars(verdict.score);
  return verdict;
}
