// The alert layer: waiting picture or a choice of buttons (the lesson's four: demonstration, practice,
// timed practice, cancel; or another set of three), laid out for phone or tablet pictures.
#include "help/RotateLayer.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/View.h"

namespace {

// This app runs on Android phones (and on the desktop standing in for one).
constexpr bool kPlatformIsPhone = true;

// The choice's title sits between the heading drawn on the background and the first button: this
// far below the background's top edge (phone, tablet), in the ink of the page.
constexpr float kTitleBelowTopPhone = 132;
constexpr float kTitleBelowTopTablet = 140;
constexpr float kTitleFontSize = 24;
const engine::Color3B kTitleInk(0x5a, 0x1e, 0x14);

const RotateChoicePictures kLessonChoicePhone = {
    "xuan_bg_iphone-hd.png",
    {"white1_iphone-hd.png", "white2_iphone-hd.png", "white3_iphone-hd.png", "white4_iphone-hd.png"}};
const RotateChoicePictures kLessonChoiceTablet = {
    "xuan_bg_ipad.png", {"white1_ipad-hd.png", "white2_ipad-hd.png", "white3_ipad-hd.png", "white4_ipad-hd.png"}};

// Where button b (tag b + 1) shows, from the top: the fourth above the third, which stays last.
constexpr int kSlotOfButton[4] = {0, 1, 3, 2};
// Between the centres of neighbouring buttons of a four-button choice beyond the picture's height.
constexpr float kFourButtonGap = 8;
// The phone background's height for three buttons.
constexpr float kThreeButtonHeight = 400;

}  // namespace

RotateLayer* RotateLayer::createWithColor(const engine::Color4B& color) {
  auto* layer = new RotateLayer();
  if (layer->initWithColor(color)) {
    layer->autorelease();
    return layer;
  }
  delete layer;
  return nullptr;
}

bool RotateLayer::initWithColor(const engine::Color4B& color) {
  if (!engine::LayerColor::initWithColor(color)) return false;
  phonePictures = kPlatformIsPhone;
  return true;
}

void RotateLayer::showWithWhichAlertView(int type) {
  const engine::Size win = engine::Director::getInstance()->getWinSize();
  const engine::Vec2 centre(win.width / 2, win.height / 2);
  if (type == RotateAlertWaiting) {
    if (engine::Sprite* waiting = engine::Sprite::create(phonePictures ? "degndai_iphone-hd.png" : "degndai.png")) {
      waiting->setPosition(centre);
      addChild(waiting, 1);
    }
    return;
  }
  if (type == RotateAlertChoice) showChoice(kLessonChoicePhone, kLessonChoiceTablet);
}

void RotateLayer::showChoice(const RotateChoicePictures& phone, const RotateChoicePictures& tablet) {
  const engine::Size win = engine::Director::getInstance()->getWinSize();
  const RotateChoicePictures& pictures = phonePictures ? phone : tablet;
  choiceBackground = engine::Sprite::create(pictures.background);
  if (choiceBackground == nullptr) return;
  choiceBackground->setPosition(win.width / 2, win.height / 2);
  addChild(choiceBackground, 1);

  engine::MenuItemImage* buttons[4] = {};
  int count = 0;
  for (int b = 0; b < 4; ++b) {
    const char* file = pictures.buttons[b];
    if (file == nullptr) break;
    count = b + 1;
    buttons[b] = engine::MenuItemImage::create(file, file, file, [this](engine::Ref* sender) { buttonAction(sender); });
    if (buttons[b] != nullptr) buttons[b]->setTag(b + 1);
  }

  const float firstHeight = buttons[0] != nullptr ? buttons[0]->getContentSize().height : 0;
  // Spread apart where a finger's touch area (the view's minimum) is taller than the pictures'
  // own spacing, so that no button's area reaches into the next one's.
  const engine::View* view = engine::Director::getInstance()->getOpenGLView();
  const float finger = view != nullptr ? std::ceil(view->getMinimumTouchSize().height) : 0;
  if (phonePictures && count == 4) {
    // The taller background keeps the top edge, title and first two buttons of the three-button
    // choice where a player (and a script) knows them; the extra height goes below.
    const engine::Size size = choiceBackground->getContentSize();
    choiceBackground->setPositionY(win.height / 2 + (kThreeButtonHeight - size.height) / 2);
    const float first = size.height - (kThreeButtonHeight - (kThreeButtonHeight - 110) * 3 / 4);
    const float step = std::max(firstHeight + kFourButtonGap, finger);
    for (int b = 0; b < 4; ++b) {
      if (buttons[b] != nullptr) buttons[b]->setPosition(size.width / 2, first - step * kSlotOfButton[b]);
    }
  } else if (phonePictures) {
    const engine::Size size = choiceBackground->getContentSize();
    const float b = (size.height - 110) * 3 / 4;
    const float second = b - std::max(firstHeight, finger);
    const float third = std::min((b - firstHeight) / 2, second - finger);
    const engine::Vec2 at[3] = {{size.width / 2, b}, {size.width / 2, second}, {size.width / 2, third}};
    for (int i = 0; i < 3; ++i) {
      if (buttons[i] != nullptr) buttons[i]->setPosition(at[i]);
    }
  } else {
    const float offsets[4] = {4, 59, count == 4 ? 189.0f : 134.0f, 134};
    for (int i = 0; i < count; ++i) {
      if (buttons[i] != nullptr) buttons[i]->setPosition(win.width / 2, win.height / 2 - offsets[i]);
    }
  }

  engine::Menu* menu = engine::Menu::create();
  for (engine::MenuItemImage* button : buttons) {
    if (button != nullptr) menu->addChild(button, 0, button->getTag());
  }
  menu->setPosition(0, 0);
  choiceBackground->addChild(menu, kChoiceMenuZ);
}

void RotateLayer::showChoiceTitle(const std::string& title) {
  if (choiceBackground == nullptr || title.empty()) return;
  choiceBackground->removeChildByTag(kChoiceTitleTag, true);
  const engine::Size size = choiceBackground->getContentSize();
  engine::Label* label = engine::Label::createWithTTF("《" + title + "》", "ch_kaisu.ttf", kTitleFontSize,
                                                      engine::Size(size.width - 40, 0), engine::TextAlignH::Center,
                                                      engine::TextAlignV::Center);
  if (label == nullptr) return;  // the engine logs the missing font
  label->setColor(kTitleInk);
  label->setPosition(size.width / 2, size.height - (phonePictures ? kTitleBelowTopPhone : kTitleBelowTopTablet));
  choiceBackground->addChild(label, kChoiceMenuZ, kChoiceTitleTag);
}

void RotateLayer::buttonAction(engine::Ref* sender) {
  auto* item = dynamic_cast<engine::Node*>(sender);
  if (item == nullptr || delegate == nullptr) return;
  delegate->catchButtonTag(item->getTag());
}
