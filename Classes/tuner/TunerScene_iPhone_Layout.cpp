// The tuner page's nodes: the strings' column at the left (highest string on top, as the board
// is seen from the player's seat, scrolled by a drag), the buttons and choices at the top right,
// the meter with its needle, and the figures under it; redrawn from the session each frame.
#include <cstdio>
#include <string>

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "tuner/TunerScene_iPhone.h"

namespace {

const engine::Color4B kBackground(34, 24, 20, 255);  // the board's dark wood
const engine::Color4B kRowColour(58, 40, 32, 255);
const engine::Color4B kRowHeardColour(150, 62, 36, 255);
const engine::Color4B kRowPickedColour(96, 70, 40, 255);
const engine::Color4B kButtonColour(110, 36, 26, 255);
const engine::Color4B kButtonPressedColour(160, 70, 50, 255);
const engine::Color4B kScaleColour(225, 200, 150, 255);
const engine::Color4B kGreenZone(40, 170, 80, 255);
const engine::Color4B kNeedleInTune(90, 230, 120, 255);
const engine::Color4B kNeedleOff(240, 140, 60, 255);
const engine::Color3B kGold(236, 206, 140);
const engine::Color3B kPaleText(240, 230, 210);
const engine::Color3B kGreenText(110, 230, 140);
const char* const kFont = "arial.ttf";

constexpr float kColumnX = 130;  // left edge of the rows
constexpr float kRowWidth = 300;
constexpr float kRowGap = 2;
constexpr float kRightX = 470;     // left edge of the controls and the meter
constexpr float kButtonSize = 70;  // a finger's width (44 CSS px) on a 412 px tall phone
constexpr float kNeedleHeight = 120;
constexpr float kGreenCents = 3;

engine::Label* label(const std::string& text, float size, const engine::Color3B& colour) {
  engine::Label* l = engine::Label::createWithTTF(text, kFont, size);
  if (l != nullptr) l->setColor(colour);
  return l;
}

engine::Node* textBox(const std::string& text, float width, float height, const engine::Color4B& colour) {
  engine::LayerColor* box = engine::LayerColor::create(colour, width, height);
  if (box == nullptr) return nullptr;
  if (engine::Label* l = label(text, 26, kPaleText)) {
    l->setPosition(width / 2, height / 2);
    box->addChild(l);
  }
  return box;
}

engine::MenuItem* textButton(const std::string& text, float width, const engine::MenuCallback& callback) {
  engine::Node* normal = textBox(text, width, kButtonSize, kButtonColour);
  if (normal == nullptr) return nullptr;
  return engine::MenuItemSprite::create(normal, textBox(text, width, kButtonSize, kButtonPressedColour), callback);
}

// Octave dots over (positive) or under (negative) a degree drawn at (x, y) in `size` points.
void addOctaveDots(engine::Node* row, int octave, float x, float y, float size) {
  const int count = octave < 0 ? -octave : octave;
  const float dot = size * 0.16f;
  for (int k = 0; k < count; ++k) {
    engine::LayerColor* d = engine::LayerColor::create(kScaleColour, dot, dot);
    if (d == nullptr) continue;
    const float offset = size * 0.55f + k * dot * 1.5f;
    d->setPosition(x - dot / 2, octave < 0 ? y - offset - dot : y + offset);
    row->addChild(d);
  }
}

}  // namespace

float TunerScene_iPhone::columnLimit() const {
  const float height = kXianCount * (kRowHeight + kRowGap);
  const float win = engine::Director::getInstance()->getWinSize().height;
  return height > win ? height - win : 0;
}

void TunerScene_iPhone::buildColumn() {
  const engine::Size win = engine::Director::getInstance()->getWinSize();
  if (engine::LayerColor* background = engine::LayerColor::create(kBackground)) addChild(background, 0);
  column_ = engine::Node::create();
  addChild(column_, 1);
  columnTop_ = win.height;
  rebuildRows();
}

void TunerScene_iPhone::rebuildRows() {
  if (column_ == nullptr) return;
  column_->removeAllChildrenWithCleanup(true);
  // String 20, the highest, on top; each row's node is its touch area.
  for (int i = 0; i < kXianCount; ++i) {
    const TunerString& xian = session_.xian(i);
    const int fromTop = kXianCount - 1 - i;
    engine::Node* row = engine::Node::create();
    row->setContentSize(engine::Size(kRowWidth, kRowHeight));
    row->setAnchorPoint(engine::Vec2(0, 0));
    row->setPosition(kColumnX, columnTop_ - (fromTop + 1) * (kRowHeight + kRowGap));
    row->setTouchTarget(true);
    rowBackgrounds_[static_cast<size_t>(i)] = engine::LayerColor::create(kRowColour, kRowWidth, kRowHeight);
    if (rowBackgrounds_[static_cast<size_t>(i)] != nullptr) row->addChild(rowBackgrounds_[static_cast<size_t>(i)]);
    const float middle = kRowHeight / 2;
    if (engine::Label* degree = label(std::to_string(xian.degree), 30, kGold)) {
      degree->setPosition(34, middle);
      row->addChild(degree);
    }
    addOctaveDots(row, xian.octave, 34, middle, 30);
    if (engine::Label* name = label(xian.name, 26, kPaleText)) {
      name->setAnchorPoint(engine::Vec2(0, 0.5f));
      name->setPosition(66, middle);
      row->addChild(name);
    }
    char hz[16];
    std::snprintf(hz, sizeof hz, "%.1f", xian.hz);
    if (engine::Label* figure = label(hz, 26, kPaleText)) {
      figure->setAnchorPoint(engine::Vec2(1, 0.5f));
      figure->setPosition(kRowWidth - 50, middle);
      row->addChild(figure);
    }
    rowMarks_[static_cast<size_t>(i)] = label("✓", 30, kGreenText);
    if (rowMarks_[static_cast<size_t>(i)] != nullptr) {
      rowMarks_[static_cast<size_t>(i)]->setPosition(kRowWidth - 22, middle);
      rowMarks_[static_cast<size_t>(i)]->setVisible(false);
      row->addChild(rowMarks_[static_cast<size_t>(i)]);
    }
    column_->addChild(row);
    rows_[static_cast<size_t>(i)] = row;
  }
  column_->setPositionY(columnScroll_);
  shownHeard_ = -2;
}

void TunerScene_iPhone::scrollColumnBy(float dy) {
  float scroll = columnScroll_ + dy;
  scroll = scroll < 0 ? 0 : (scroll > columnLimit() ? columnLimit() : scroll);
  columnScroll_ = scroll;
  if (column_ != nullptr) column_->setPositionY(columnScroll_);
}

void TunerScene_iPhone::showXianRow(int i) {
  engine::Node* row = xianRow(i);
  if (row == nullptr) return;
  const float win = engine::Director::getInstance()->getWinSize().height;
  // A row already wholly on screen stays where it is; another comes to the middle.
  const float bottom = row->getPositionY() + columnScroll_;
  if (bottom >= 0 && bottom + kRowHeight <= win) return;
  scrollColumnBy(win / 2 - (bottom + kRowHeight / 2));
}

void TunerScene_iPhone::buildControls() {
  const engine::Size win = engine::Director::getInstance()->getWinSize();
  const float top = win.height - kButtonSize / 2 - 14;
  std::vector<engine::MenuItem*> items;
  auto add = [&items](engine::MenuItem* item, float x, float y) {
    if (item == nullptr) return;
    item->setPosition(x, y);
    items.push_back(item);
  };
  add(textButton("返回", 100, [this](engine::Ref*) { back(); }), 60, top);
  // Key: - 1=D +; A4: - 440 Hz +.
  const float keyX = kRightX + 40;
  add(textButton("-", kButtonSize, [this](engine::Ref*) { changeKey(-1); }), keyX, top);
  add(textButton("+", kButtonSize, [this](engine::Ref*) { changeKey(1); }), keyX + 200, top);
  keyLabel_ = label("", 30, kGold);
  if (keyLabel_ != nullptr) {
    keyLabel_->setPosition(keyX + 100, top);
    addChild(keyLabel_, 2);
  }
  const float a4X = kRightX + 330;
  add(textButton("-", kButtonSize, [this](engine::Ref*) { changeA4(-1); }), a4X, top);
  add(textButton("+", kButtonSize, [this](engine::Ref*) { changeA4(1); }), a4X + 240, top);
  a4Label_ = label("", 28, kGold);
  if (a4Label_ != nullptr) {
    a4Label_->setPosition(a4X + 120, top);
    addChild(a4Label_, 2);
  }
  add(textButton("参考音", 150, [this](engine::Ref*) { soundReference(); }), kRightX + 90, 60);
  engine::Menu* menu = engine::Menu::createWithArray(items);
  if (menu != nullptr) {
    menu->setPosition(0, 0);
    addChild(menu, 3);
  }
  modeLabel_ = label("", 24, kPaleText);
  if (modeLabel_ != nullptr) {
    modeLabel_->setAnchorPoint(engine::Vec2(0, 0.5f));
    modeLabel_->setPosition(kRightX + 190, 60);
    addChild(modeLabel_, 2);
  }
}

void TunerScene_iPhone::buildMeter() {
  const engine::Size win = engine::Director::getInstance()->getWinSize();
  const float right = win.width - 40;
  meterX_ = (kRightX + right) / 2;
  meterY_ = 300;
  heardLabel_ = label("", 34, kGold);
  if (heardLabel_ != nullptr) {
    heardLabel_->setPosition(meterX_, 470);
    addChild(heardLabel_, 2);
  }
  const float left = meterX_ - kMeterWidth / 2;
  if (engine::LayerColor* zone =
          engine::LayerColor::create(kGreenZone, kMeterWidth * kGreenCents / kMeterCents, kNeedleHeight * 0.8f)) {
    zone->setPosition(meterX_ - zone->getContentSize().width / 2, meterY_ - kNeedleHeight * 0.4f);
    addChild(zone, 1);
  }
  if (engine::LayerColor* line = engine::LayerColor::create(kScaleColour, kMeterWidth, 3)) {
    line->setPosition(left, meterY_ - kNeedleHeight * 0.4f - 3);
    addChild(line, 2);
  }
  for (int cents = -50; cents <= 50; cents += 10) {
    const float x = meterX_ + cents / kMeterCents * kMeterWidth / 2;
    const float tall = cents == 0 ? 30 : 16;
    if (engine::LayerColor* tick = engine::LayerColor::create(kScaleColour, 3, tall)) {
      tick->setPosition(x - 1.5f, meterY_ - kNeedleHeight * 0.4f);
      addChild(tick, 2);
    }
    if (cents % 50 == 0 || cents % 20 == 0) {
      char text[8];
      std::snprintf(text, sizeof text, cents > 0 ? "+%d" : "%d", cents);
      if (engine::Label* figure = label(text, 20, kPaleText)) {
        figure->setPosition(x, meterY_ - kNeedleHeight * 0.4f - 24);
        addChild(figure, 2);
      }
    }
  }
  needle_ = engine::LayerColor::create(kNeedleOff, 6, kNeedleHeight);
  if (needle_ != nullptr) {
    needle_->setPosition(meterX_ - 3, meterY_ - kNeedleHeight / 2);
    addChild(needle_, 4);
  }
  centsLabel_ = label("", 40, kPaleText);
  if (centsLabel_ != nullptr) {
    centsLabel_->setPosition(meterX_ - 130, 170);
    addChild(centsLabel_, 2);
  }
  hzLabel_ = label("", 40, kPaleText);
  if (hzLabel_ != nullptr) {
    hzLabel_->setPosition(meterX_ + 150, 170);
    addChild(hzLabel_, 2);
  }
  statusLabel_ = label("", 26, kPaleText);
  if (statusLabel_ != nullptr) {
    statusLabel_->setPosition(meterX_, 400);
    addChild(statusLabel_, 2);
  }
}

void TunerScene_iPhone::drawRowStates() {
  const int heard = session_.hasReading() ? session_.heardXian() : -1;
  for (int i = 0; i < kXianCount; ++i) {
    const size_t k = static_cast<size_t>(i);
    if (rowBackgrounds_[k] != nullptr) {
      const engine::Color4B& c =
          i == heard ? kRowHeardColour : (i == session_.pickedXian() ? kRowPickedColour : kRowColour);
      rowBackgrounds_[k]->setColor(engine::Color3B(c.r, c.g, c.b));
    }
    if (rowMarks_[k] != nullptr) rowMarks_[k]->setVisible(session_.tuned(i));
  }
  if (heard != shownHeard_ && heard >= 0) showXianRow(heard);
  shownHeard_ = heard;
}

void TunerScene_iPhone::drawReading() {
  auto setText = [](engine::Label* l, const std::string& text) {
    if (l != nullptr && l->getString() != text) l->setString(text);
  };
  setText(keyLabel_, tunerKeyName(session_.key()));
  setText(a4Label_, "A4 = " + std::to_string(session_.a4()) + " Hz");
  setText(heardLabel_, heardText());
  setText(centsLabel_, centsText());
  setText(hzLabel_, hzText());
  setText(statusLabel_, statusText());
  setText(modeLabel_, session_.pickedXian() >= 0 ? "只调选中的弦（再点一下取消）" : "自动识别最近的弦");
  if (centsLabel_ != nullptr) centsLabel_->setColor(session_.inTune() ? kGreenText : kPaleText);
  if (needle_ != nullptr) {
    const float x = needleX() - 3;
    if (needle_->getPositionX() != x) needle_->setPositionX(x);
    const engine::Color4B& c = session_.inTune() ? kNeedleInTune : kNeedleOff;
    needle_->setColor(engine::Color3B(c.r, c.g, c.b));
    needle_->setVisible(session_.hasReading());
  }
  drawRowStates();
}
