// A4 through engine::UserDefault, range-checked on the way in like the other stored settings.
#include "tuner/TunerSettings.h"

#include <climits>
#include <string>

#include "Platform/TipsController.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "tuner/TunerStrings.h"

namespace {
const char* const kTag = "tuner";
}

int loadTunerA4() {
  const int hz = engine::UserDefault::getInstance()->getIntegerForKey(kStoredTunerA4Name, INT_MIN);
  if (hz == INT_MIN) return kTunerDefaultA4;
  if (hz < kTunerLowestA4 || hz > kTunerHighestA4) {
    engine::logWarning(kTag, "stored %s %d is outside %d..%d; using %d", kStoredTunerA4Name, hz, kTunerLowestA4,
                       kTunerHighestA4, kTunerDefaultA4);
    return kTunerDefaultA4;
  }
  return hz;
}

void storeTunerA4(int hz) {
  engine::UserDefault* settings = engine::UserDefault::getInstance();
  settings->setIntegerForKey(kStoredTunerA4Name, hz);
  std::string why;
  if (settings->flush(&why)) return;
  TipsController::getInstance()->showNotificationTips(("A4 设置无法保存（" + why + "），本次运行仍然有效").c_str());
}
