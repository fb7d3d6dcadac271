// The words of a timed practice's verdict, as the verdict panel shows them. Plain C++.
#pragma once

#include <string>
#include <vector>

#include "songs/LessonVerdict.h"

struct VerdictText {
  std::string heading;               // 《东方红》跟奏 · 速度 50%
  std::string stars;                 // ★★☆
  std::string score;                 // 得分 82
  std::string figures;               // 弹对 30/36　准时 25　早 2　晚 3　漏弹 4　错音 2
  std::vector<std::string> phrases;  // 第1句 ★★★ 弹对 4/4 准时 3
  std::string best;                  // 新纪录！ or 最佳 85 分
};

// Three characters of stars, filled for the stars won: "★★☆".
std::string starsText(int stars);
// `best`: the best kept before this verdict, -1 for none.
VerdictText verdictText(const LessonVerdict& verdict, const std::string& title, int tempoPercent, int best);
