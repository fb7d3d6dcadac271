// Composing the verdict's lines from its figures.
#include "songs/VerdictText.h"

namespace {

std::string tallyText(const Tally& t) { return "弹对 " + std::to_string(t.right) + "/" + std::to_string(t.notes); }

int phraseScore(const Tally& t) {
  return t.notes > 0 ? static_cast<int>((100.0 * (t.onTime + 0.5 * (t.early + t.late))) / t.notes + 1e-9) : 0;
}

}  // namespace

std::string starsText(int stars) {
  std::string text;
  for (int k = 0; k < 3; ++k) text += k < stars ? "★" : "☆";
  return text;
}

VerdictText verdictText(const LessonVerdict& verdict, const std::string& title, int tempoPercent, int best) {
  VerdictText text;
  text.heading =
      (title.empty() ? std::string() : "《" + title + "》") + "跟奏 · 速度 " + std::to_string(tempoPercent) + "%";
  text.stars = starsText(verdict.stars);
  text.score = "得分 " + std::to_string(verdict.score);
  const Tally& w = verdict.whole;
  text.figures = tallyText(w) + "　准时 " + std::to_string(w.onTime) + "　早 " + std::to_string(w.early) + "　晚 " +
                 std::to_string(w.late) + "　漏弹 " + std::to_string(w.missed) + "　错音 " + std::to_string(w.wrong);
  for (size_t k = 0; k < verdict.phrases.size(); ++k) {
    const Tally& t = verdict.phrases[k].tally;
    text.phrases.push_back("第" + std::to_string(k + 1) + "句 " + starsText(scoreStars(phraseScore(t))) + " " +
                           tallyText(t) + " 准时 " + std::to_string(t.onTime));
  }
  text.best = verdict.score > best
                  ? (best < 0 ? "首次成绩，已记下" : "新纪录！（原最佳 " + std::to_string(best) + " 分）")
                  : "最佳 " + std::to_string(best) + " 分";
  return text;
}
