// The verdict panel: a paper panel of labels in two columns of phrases, over a dimmed window.
#include "songs/LessonVerdictLayer.h"

#include <algorithm>

#include "app/PageLayout.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"

namespace {

const char* const kPanelPicture = "jieguo_bg_iphone-hd.png";
const char* const kOkPicture = "jieguo_ok_iphone-hd.png";
const char* const kFont = "arial.ttf";
const engine::Color3B kInk(0x3a, 0x22, 0x18);
const engine::Color3B kLacquer(0x9a, 0x1e, 0x14);
const engine::Color3B kGold(0xc8, 0x8a, 0x10);
constexpr float kPanelWidth = 760, kPanelHeight = 560;  // when the picture is missing

engine::Label* addLine(engine::Node* panel, const std::string& text, float size, const engine::Color3B& colour, float x,
                       float y, engine::TextAlignH align = engine::TextAlignH::Center) {
  engine::Label* label =
      engine::Label::createWithTTF(text, kFont, size, engine::Size(), align, engine::TextAlignV::Center);
  if (label == nullptr) return nullptr;  // the engine logs the missing font
  label->setColor(colour);
  if (align == engine::TextAlignH::Left) label->setAnchorPoint(engine::Vec2(0, 0.5f));
  label->setPosition(x, y);
  panel->addChild(label, 1);
  return label;
}

}  // namespace

LessonVerdictLayer* LessonVerdictLayer::create(const VerdictText& text) {
  auto* layer = new LessonVerdictLayer();
  if (layer->initWithText(text)) {
    layer->autorelease();
    return layer;
  }
  delete layer;
  return nullptr;
}

bool LessonVerdictLayer::initWithText(const VerdictText& text) {
  if (!engine::LayerColor::initWithColor(engine::Color4B(0, 0, 0, 110))) return false;
  text_ = text;
  const engine::Size win = engine::Director::getInstance()->getWinSize();

  // Below the panel's button, a catcher takes every other touch: the strings stay silent.
  engine::Node* catcher = engine::Node::create();
  addChild(catcher, 0);
  engine::EventListenerTouchOneByOne* touches = engine::EventListenerTouchOneByOne::create();
  touches->setSwallowTouches(true);
  touches->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, catcher);

  engine::Node* panel = engine::Sprite::create(kPanelPicture);
  if (panel == nullptr)
    panel = engine::LayerColor::create(engine::Color4B(245, 232, 205, 255), kPanelWidth, kPanelHeight);
  if (panel == nullptr) return false;
  const engine::Size size = panel->getContentSize();
  panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  panel->setPosition(win.width / 2, win.height / 2);
  addChild(panel, 1, kPanelTag);

  float y = size.height - 52;
  addLine(panel, text.heading, 28, kLacquer, size.width / 2, y);
  y -= 56;
  addLine(panel, text.stars, 48, kGold, size.width / 2 - 90, y);
  addLine(panel, text.score, 32, kInk, size.width / 2 + 110, y);
  y -= 52;
  if (engine::Label* figures = addLine(panel, text.figures, 22, kInk, size.width / 2, y)) figures->setTag(kFiguresTag);
  y -= 44;
  // Phrases in two columns, the first half on the left.
  const int shown = std::min(static_cast<int>(text.phrases.size()), kMaxPhraseLines);
  const int rows = (shown + 1) / 2;
  const float rowHeight = rows > 0 ? std::min(34.0f, 210.0f / static_cast<float>(rows)) : 0;
  for (int k = 0; k < shown; ++k) {
    const float x = k < rows ? 60 : size.width / 2 + 20;
    addLine(panel, text.phrases[static_cast<size_t>(k)], 19, kInk, x, y - rowHeight * static_cast<float>(k % rows),
            engine::TextAlignH::Left);
  }
  addLine(panel, text.best, 22, kLacquer, size.width / 2, 118);

  engine::MenuItem* ok = pageButton(kOkPicture, "好", [this](engine::Ref*) { close(); });
  if (ok != nullptr) {
    ok->setPosition(size.width / 2, 62);
    engine::Menu* menu = engine::Menu::create(ok, nullptr);
    ok->setTag(kOkButtonTag);
    menu->setPosition(0, 0);
    panel->addChild(menu, 2);
  }
  return true;
}

void LessonVerdictLayer::onEnter() {
  engine::LayerColor::onEnter();
  engine::NotificationCenter::getInstance()->addObserver(
      this, engine::Director::kWinSizeChangedNotification, [this](engine::Ref*) {
        const engine::Size win = engine::Director::getInstance()->getWinSize();
        setContentSize(win);
        if (engine::Node* panel = getChildByTag(kPanelTag)) panel->setPosition(win.width / 2, win.height / 2);
      });
}

void LessonVerdictLayer::onExit() {
  engine::NotificationCenter::getInstance()->removeAllObservers(this);
  engine::LayerColor::onExit();
}

void LessonVerdictLayer::close() {
  if (closed_) return;
  closed_ = true;
  // The button's own action runs this: the layer goes at the end of the frame, not now.
  retain();
  removeFromParentAndCleanup(true);
  autorelease();
  if (onClosed) onClosed();
}
