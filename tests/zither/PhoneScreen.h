// A phone's screen for the layout tests: the view's window in device pixels with a finger's minimum
// touch size (44 CSS px at the pixel ratio) and the screen fit, and the checks every touch target on
// it must pass (a finger's size, no neighbour's area overlapped).
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/AppShared.h"
#include "app/ScreenFit.h"
#include "engine/Director.h"
#include "engine/TouchTargets.h"
#include "engine/View.h"

struct PhoneScreen {
  const char* what;
  float cssWidth, cssHeight, pixelRatio;
  int fit;  // kScreenStretch or kScreenKeepRatio
};

// Puts the process-wide screenFit back to the default stretch when a test ends, as the next test's
// fresh view expects.
struct StretchAfterwards {
  ~StretchAfterwards() { screenFit = kScreenStretch; }
};

// The view shows `screen`; the scenes see the new size at the next frame.
inline void usePhoneScreen(const PhoneScreen& screen) {
  engine::View* view = engine::Director::getInstance()->getOpenGLView();
  view->setFrameSize(screen.cssWidth * screen.pixelRatio, screen.cssHeight * screen.pixelRatio);
  view->setMinimumTouchPixels(44 * screen.pixelRatio);
  screenFit = screen.fit;
  applyScreenFit();
}

// What is wrong with the touch targets on screen in `root`'s tree: one line per target smaller than
// the view's minimum (among those wholly on the screen) and per pair whose areas overlap.
inline std::vector<std::string> touchTargetProblems(const engine::Node* root) {
  const engine::Size least = engine::Director::getInstance()->getOpenGLView()->getMinimumTouchSize();
  const engine::Size win = engine::Director::getInstance()->getWinSize();
  constexpr float kSlack = 0.01f;
  std::vector<engine::TouchTarget> shown;
  std::vector<std::string> problems;
  char line[200];
  for (const engine::TouchTarget& t : engine::touchTargetsOf(root)) {
    const engine::Rect& a = t.area;
    if (a.getMaxX() <= 0 || a.getMaxY() <= 0 || a.getMinX() >= win.width || a.getMinY() >= win.height) continue;
    shown.push_back(t);
    const bool whole = a.getMinX() >= 0 && a.getMinY() >= 0 && a.getMaxX() <= win.width && a.getMaxY() <= win.height;
    if (whole && (a.size.width < least.width - kSlack || a.size.height < least.height - kSlack)) {
      std::snprintf(line, sizeof line, "target at (%.0f, %.0f) is %.1f x %.1f, under %.1f x %.1f",
                    (a.getMinX() + a.getMaxX()) / 2, (a.getMinY() + a.getMaxY()) / 2, a.size.width, a.size.height,
                    least.width, least.height);
      problems.push_back(line);
    }
  }
  for (size_t i = 0; i < shown.size(); ++i) {
    for (size_t j = i + 1; j < shown.size(); ++j) {
      const engine::Rect &a = shown[i].area, &b = shown[j].area;
      const float x = std::min(a.getMaxX(), b.getMaxX()) - std::max(a.getMinX(), b.getMinX());
      const float y = std::min(a.getMaxY(), b.getMaxY()) - std::max(a.getMinY(), b.getMinY());
      if (x > kSlack && y > kSlack) {
        std::snprintf(line, sizeof line, "targets at (%.0f, %.0f) and (%.0f, %.0f) overlap by %.1f x %.1f",
                      (a.getMinX() + a.getMaxX()) / 2, (a.getMinY() + a.getMaxY()) / 2, (b.getMinX() + b.getMaxX()) / 2,
                      (b.getMinY() + b.getMaxY()) / 2, x, y);
        problems.push_back(line);
      }
    }
  }
  return problems;
}

// Screens of the tests: a phone held sideways at two sizes, stretched and laid out for their shape,
// and a wide desktop window.
constexpr PhoneScreen kPhoneScreens[] = {
    {"915 x 412 stretched", 915, 412, 2.6f, kScreenStretch},
    {"915 x 412 to its shape", 915, 412, 2.6f, kScreenKeepRatio},
    {"740 x 360 stretched", 740, 360, 2.6f, kScreenStretch},
    {"740 x 360 to its shape", 740, 360, 2.6f, kScreenKeepRatio},
    {"a 2000 x 600 window to its shape", 2000, 600, 1, kScreenKeepRatio},
};
