// The instrument's hit-tests and scrolling, over the shared geometry functions with the board's
// current position.
#include "zither/ZitherScene_iPhone.h"

#include "engine/Director.h"

ZitherFrame ZitherScene_iPhone::currentFrame() const {
  ZitherFrame frame;
  frame.xOffset = xOffset;
  frame.uiScale = uiScale;
  frame.uiScaleX = uiScaleX;
  frame.zitherHeight = zitherHeight;
  frame.winHeight = engine::Director::getInstance()->getWinSize().height;
  engine::Node* board = getBoard();
  frame.boardY = board != nullptr ? board->getPositionY() : 0.0f;
  return frame;
}

int ZitherScene_iPhone::whichXianToTap(const engine::Vec2& p) const { return xianToTapAt(currentFrame(), p); }
int ZitherScene_iPhone::whichXianIsOn(const engine::Vec2& p) const { return xianIsOnAt(currentFrame(), p); }
int ZitherScene_iPhone::whichXianContainPoint(const engine::Vec2& p) const {
  return xianContainingPointAt(currentFrame(), p);
}

void ZitherScene_iPhone::moveScreen(const engine::Vec2& p) {
  engine::Node* board = getBoard();
  if (board == nullptr) return;
  board->setPositionY(boardYForThumb(currentFrame(), p.y));
  keepSideMenuInView();
}
