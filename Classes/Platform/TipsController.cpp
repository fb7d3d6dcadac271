// Asks the host to show a toast and logs whether it could, the text, and the end of the call.
// Null text is sent as an empty string.
#include "Platform/TipsController.h"

#include "Platform/HostBridge.h"
#include "engine/Log.h"

TipsController* TipsController::getInstance() {
  static TipsController instance;
  return &instance;
}

void TipsController::showNotificationTips(const char* text) {
  const char* shown = text ? text : "";
  const bool found = HostBridge::getCurrent()->showToast(shown);
  engine::log("TipsController", "%s", found ? "此函数存在" : "此函数不存在");
  engine::log("TipsController", "%s", shown);
  engine::log("TipsController", "函数结束");
}
