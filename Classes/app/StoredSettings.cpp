// Reading and writing the four remembered settings through engine::UserDefault, with a range
// check per entry so a hand-edited or damaged file cannot put the instrument out of its tables;
// settings that cannot be written are announced by a toast.
#include "app/StoredSettings.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "Platform/TipsController.h"
#include "app/AppShared.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"

namespace {

const char* const kTag = "settings";
constexpr int kUnset = INT_MIN;  // what the engine answers for a missing or unreadable integer
const char* const kSettingsNotSavedNotice = "设置无法保存到 ";  // + folder, reason, "still applies"

struct Entry {
  const char* name;
  int low, high, fallback;
};
const Entry kKey{kStoredKeyName, 1, 7, 1};
const Entry kSkill{kStoredSkillName, 0, 1, 1};
const Entry kTimbre{kStoredTimbreName, kTimbreForte, kTimbreSoft, kTimbreForte};
const Entry kSkin{kStoredSkinName, kSkinModern, kSkinRed, kSkinRed};
const Entry kScreenFit{kStoredScreenFitName, kScreenStretch, kScreenKeepRatio, kScreenStretch};

int readEntry(const Entry& entry, bool* anyMissing) {
  const int value = engine::UserDefault::getInstance()->getIntegerForKey(entry.name, kUnset);
  if (value == kUnset) {
    *anyMissing = true;
    return entry.fallback;
  }
  if (value < entry.low || value > entry.high) {
    engine::logWarning(kTag, "stored %s %d is outside %d..%d; using %d", entry.name, value, entry.low, entry.high,
                       entry.fallback);
    return entry.fallback;
  }
  return value;
}

}  // namespace

void loadStoredSettings() {
  bool missing[4] = {false, false, false, false};
  biandiao = readEntry(kKey, &missing[0]);
  isSkill = readEntry(kSkill, &missing[1]) == 1;
  sound = readEntry(kTimbre, &missing[2]);
  zitherTypes = readEntry(kSkin, &missing[3]);
  const Entry* entries[4] = {&kKey, &kSkill, &kTimbre, &kSkin};
  int missingCount = 0;
  for (bool m : missing) missingCount += m ? 1 : 0;
  if (missingCount == 4) {
    engine::log(kTag, "no stored settings; starting from the defaults");
    return;
  }
  for (int i = 0; i < 4; ++i) {
    if (missing[i]) {
      engine::logWarning(kTag, "stored %s is missing or unreadable; using %d", entries[i]->name, entries[i]->fallback);
    }
  }
}

void loadStoredScreenFit() {
  bool missing = false;
  screenFit = readEntry(kScreenFit, &missing);
}

void storeSettings() {
  engine::UserDefault* settings = engine::UserDefault::getInstance();
  settings->setIntegerForKey(kStoredKeyName, biandiao);
  settings->setIntegerForKey(kStoredScreenFitName, screenFit);
  settings->setIntegerForKey(kStoredSkillName, isSkill ? 1 : 0);
  settings->setIntegerForKey(kStoredTimbreName, sound);
  settings->setIntegerForKey(kStoredSkinName, zitherTypes);
  std::string why;
  if (settings->flush(&why)) return;
  // The log has the file and the reason; the player is told on screen, where the choice was made.
  const std::string folder = engine::FileUtils::getInstance()->getWritablePath();
  const std::string reason = why == std::strerror(ENOSPC) || why == std::strerror(EDQUOT) ? "磁盘已满" : why;
  TipsController::getInstance()->showNotificationTips(
      (std::string(kSettingsNotSavedNotice) + folder + "（" + reason + "），本次运行仍然有效").c_str());
}
