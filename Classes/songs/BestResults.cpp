// Best results in engine::UserDefault; a damaged entry reads as none and is replaced by the next score.
#include "songs/BestResults.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>

#include "engine/Log.h"
#include "engine/UserDefault.h"

namespace {

const char* const kTag = "songs";
constexpr int kUnset = INT_MIN;

}  // namespace

std::string bestResultKey(int song, int tempoPercent) {
  return "best_" + std::to_string(song) + "_" + std::to_string(tempoPercent);
}

int bestResult(int song, int tempoPercent) {
  const std::string key = bestResultKey(song, tempoPercent);
  const int value = engine::UserDefault::getInstance()->getIntegerForKey(key, kUnset);
  if (value == kUnset) return -1;
  if (value < 0 || value > 100) {
    engine::logWarning(kTag, "stored %s %d is outside 0..100; taken as none", key.c_str(), value);
    return -1;
  }
  return value;
}

bool keepBestResult(int song, int tempoPercent, int score, std::string* notSaved) {
  if (score < 0 || score > 100 || score <= bestResult(song, tempoPercent)) return false;
  engine::UserDefault* settings = engine::UserDefault::getInstance();
  settings->setIntegerForKey(bestResultKey(song, tempoPercent), score);
  std::string why;
  // A failed write is logged by the engine; the best still shows in this run.
  if (!settings->flush(&why) && notSaved != nullptr)
    *notSaved = why == std::strerror(ENOSPC) || why == std::strerror(EDQUOT) ? "磁盘已满" : why;
  return true;
}

int tempoPercentOf(float tempo) { return static_cast<int>(std::lround(tempo * 100)); }
