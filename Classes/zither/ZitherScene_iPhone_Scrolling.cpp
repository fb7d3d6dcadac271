// Scrolling the board from a computer: the mouse wheel and touchpad, a click on the scroll strip,
// Page Up / Page Down and the arrow keys, and bringing a string played from the keyboard into view.
#include "zither/ZitherScene_iPhone.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/Touch.h"

float ZitherScene_iPhone::xianSpacing() const {
  return (xianY[kXianCount - 1] - xianY[0]) / (kXianCount - 1) * uiScale;
}

void ZitherScene_iPhone::scrollFromWheel(float notches) {
  if (!isDemonstrating()) scrollBoardBy(notches * xianSpacing());
}

bool ZitherScene_iPhone::scrollFromKey(engine::KeyCode code) {
  const float page = engine::Director::getInstance()->getWinSize().height - xianSpacing();
  float upward = 0;
  switch (code) {
    case engine::KeyCode::UP_ARROW:
      upward = xianSpacing();
      break;
    case engine::KeyCode::DOWN_ARROW:
      upward = -xianSpacing();
      break;
    case engine::KeyCode::PAGE_UP:
      upward = page;
      break;
    case engine::KeyCode::PAGE_DOWN:
      upward = -page;
      break;
    default:
      return false;
  }
  if (!isDemonstrating()) scrollBoardBy(upward);
  return true;
}

void ZitherScene_iPhone::placeThumbAndScroll(float thumbY) {
  engine::Node* thumb = getChildByTag(kScrollThumbTag);
  if (thumb == nullptr) return;
  const float winHeight = engine::Director::getInstance()->getWinSize().height;
  thumb->setPositionY(std::min(std::max(thumbY, kScrollThumbMargin), winHeight - kScrollThumbMargin));
  moveScreen(thumb->getPosition());
}

void ZitherScene_iPhone::scrollBoardBy(float upward) {
  engine::Node* thumb = getChildByTag(kScrollThumbTag);
  if (thumb == nullptr) return;
  placeThumbAndScroll(thumb->getPositionY() + upward * thumbPerBoard(currentFrame()));
}

void ZitherScene_iPhone::scrollXianIntoView(int i) {
  engine::Node* thumb = getChildByTag(kScrollThumbTag);
  if (!validXian(i) || thumb == nullptr) return;
  const ZitherFrame frame = currentFrame();
  // On screen with half a string's band to spare on either side, so its whole band can be touched.
  const float y = frame.restYOf(i) + frame.boardY;
  const float spare = xianSpacing() / 2;
  float upward = 0;
  if (y < spare) upward = y - spare;  // below the window: the board moves up, the thumb down
  if (y > frame.winHeight - spare) upward = y - (frame.winHeight - spare);
  if (upward != 0) scrollBoardBy(upward);
}

bool ZitherScene_iPhone::grabScrollStrip(const std::vector<engine::Touch*>& touches) {
  engine::Node* strip = getChildByTag(kScrollStripTag);
  engine::Node* thumb = getChildByTag(kScrollThumbTag);
  if (strip == nullptr || thumb == nullptr) return false;
  // The strip's touch area: a finger's width where the strip is narrower (grown towards the strings).
  const engine::Rect stripArea = strip->getTouchArea();
  for (engine::Touch* touch : touches) {
    if (!stripArea.containsPoint(touch->getLocation())) continue;
    // The thumb jumps under the pointer and follows it from there, as if grabbed.
    scrollButton = thumb;
    placeThumbAndScroll(touch->getLocation().y);
    return true;
  }
  return false;
}
