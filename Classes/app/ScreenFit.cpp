// The view's design resolution for the player's choice of screen fit.
#include "app/ScreenFit.h"

#include "app/AppShared.h"
#include "engine/Director.h"
#include "engine/View.h"

void applyScreenFit() {
  engine::View* view = engine::Director::getInstance()->getOpenGLView();
  if (view == nullptr) return;
  view->setDesignResolutionSize(
      1136, 640,
      screenFit == kScreenKeepRatio ? engine::ResolutionPolicy::KEEP_RATIO : engine::ResolutionPolicy::EXACT_FIT);
}
