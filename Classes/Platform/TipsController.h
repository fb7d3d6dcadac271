// Toast notices: the one place through which the app asks the host to show a short notice.
// Process-wide singleton without state; main thread only.
#pragma once

class TipsController {
 public:
  static TipsController* getInstance();
  // Shows `text` (UTF-8; null counts as empty) as a toast when the host can; logs either way.
  void showNotificationTips(const char* text);

 private:
  TipsController() = default;
};
