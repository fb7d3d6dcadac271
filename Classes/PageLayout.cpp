// The cover background of the full-window pages.
#include "PageLayout.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/Sprite.h"

void addCoverBackground(engine::Node* layer, const char* picture, int z) {
  engine::Sprite* background = engine::Sprite::create(picture);
  if (background == nullptr) return;
  const engine::Size win = engine::Director::getInstance()->getWinSize();
  const engine::Size size = background->getContentSize();
  if (size.width > 0 && size.height > 0) background->setScale(std::max(win.width / size.width, win.height / size.height));
  background->setPosition(win.width / 2, win.height / 2);
  layer->addChild(background, z);
}
