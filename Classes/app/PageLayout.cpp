// The cover background and the page buttons of the full-window pages, each with a plain stand-in
// for a missing picture.
#include "app/PageLayout.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"

namespace {

const engine::Color4B kPlainBackground(236, 226, 204, 255);  // paper, under the pages' black texts
const engine::Color4B kButtonColour(90, 40, 28, 230);        // the board's dark wood
const engine::Color4B kButtonPressedColour(140, 70, 50, 230);

// A box of `colour` with `text` centred on it in white.
engine::Node* textBox(const char* text, const engine::Color4B& colour) {
  constexpr float kWidth = 120, kHeight = 48;
  engine::LayerColor* box = engine::LayerColor::create(colour, kWidth, kHeight);
  if (box == nullptr) return nullptr;
  if (engine::Label* label = engine::Label::createWithSystemFont(
          text, "sans", 24, engine::Size(kWidth, kHeight), engine::TextAlignH::Center, engine::TextAlignV::Center)) {
    label->setPosition(kWidth / 2, kHeight / 2);
    box->addChild(label);
  }
  return box;
}

}  // namespace

engine::MenuItem* pageButton(const char* picture, const char* text, const engine::MenuCallback& callback) {
  if (engine::MenuItemImage* button = engine::MenuItemImage::create(picture, picture, picture, callback)) return button;
  engine::Node* normal = textBox(text, kButtonColour);
  if (normal == nullptr) return nullptr;
  return engine::MenuItemSprite::create(normal, textBox(text, kButtonPressedColour), callback);
}

void addCoverBackground(engine::Node* layer, const char* picture, int z) {
  engine::Sprite* background = engine::Sprite::create(picture);
  if (background == nullptr) {
    if (engine::LayerColor* plain = engine::LayerColor::create(kPlainBackground)) layer->addChild(plain, z);
    return;
  }
  const engine::Size win = engine::Director::getInstance()->getWinSize();
  const engine::Size size = background->getContentSize();
  if (size.width > 0 && size.height > 0)
    background->setScale(std::max(win.width / size.width, win.height / size.height));
  background->setPosition(win.width / 2, win.height / 2);
  layer->addChild(background, z);
}
