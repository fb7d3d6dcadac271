// The settings rows of the help scene's first page: key (seven tunings), screen (stretched or the
// window's shape), techniques on or off, timbre and skin. Each choice sets its shared setting and
// changed flag at once and is stored.
#include <cstdio>
#include <string>

#include "app/AppShared.h"
#include "app/PageLayout.h"
#include "app/ScreenFit.h"
#include "app/StoredSettings.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "help/HelpScene_iPhone.h"
#include "tuner/TunerScene_iPhone.h"

namespace {

const char* const kTag = "help";
constexpr int kPictureZ = 2;
constexpr int kMarkZ = 3;
constexpr int kRowMenuZ = 10;
const engine::Color3B kBlack(0, 0, 0);

// Rows, top to bottom, at column x: heading 230, first button 360, second 480 (skin: thumbnails at
// 360 and 500); y below the top edge. Every row clears its neighbours by a finger's height on a
// small phone (78 design units at 360 CSS px), and the FAQ heading below them stays on the screen.
constexpr float kKeyHeadingY = 27;
constexpr float kKeyButtonsY = 54;
constexpr float kKeyPictureX = 660;   // beside the key buttons
constexpr float kTunerButtonX = 860;  // after the key's picture: the key is what a player tunes to
constexpr float kScreenRowY = 140;
constexpr float kSkillRowY = 230;
constexpr float kSkillLineY[3] = {270, 292, 314};
constexpr float kTimbreRowY = 380;
constexpr float kSkinRowY = 470;

const char* const kSkillLines[3] = {
    "滑音：右手击弦，左手向左滑动形成上滑音，向右滑动形成下滑音。",
    "泛音：右手食指轻按右边弦,中指拨弦发泛音，泛音一般比正常音高出一个8度。",
    "摇指：沿着弦横向移动为摇指。",
};

std::string minorPictureName(int key) {
  char name[48];
  std::snprintf(name, sizeof name, "minor_%d_iphone-hd.png", key);
  return name;
}

// A row button: `normal` as normal and selected image, `disabled` when chosen.
engine::MenuItemImage* rowButton(const char* normal, const char* disabled, int tag, const engine::MenuCallback& cb) {
  engine::MenuItemImage* item = engine::MenuItemImage::create(normal, normal, disabled, cb);
  if (item != nullptr) item->setTag(tag);
  return item;
}

engine::Menu* rowMenu(engine::MenuItem* first, engine::MenuItem* second) {
  std::vector<engine::MenuItem*> items;
  if (first != nullptr) items.push_back(first);
  if (second != nullptr) items.push_back(second);
  engine::Menu* menu = engine::Menu::createWithArray(items);
  if (menu != nullptr) menu->setPosition(0, 0);
  return menu;
}

// The row item with `tag`, or null.
engine::MenuItem* rowItem(engine::Menu* menu, int tag) {
  return menu != nullptr ? dynamic_cast<engine::MenuItem*>(menu->getChildByTag(tag)) : nullptr;
}

// A two-button row (tags 1 and -1): the chosen button is disabled (its chosen look), the other enabled.
void showChoice(engine::Menu* menu, bool firstChosen) {
  if (engine::MenuItem* item = rowItem(menu, 1)) item->setEnabled(!firstChosen);
  if (engine::MenuItem* item = rowItem(menu, -1)) item->setEnabled(firstChosen);
}

}  // namespace

void HelpScene_iPhone::initMinor() {
  rowHeadings[0] = engine::Sprite::create("dingxian_iphone-hd.png");
  addAt(rowHeadings[0], 230, kKeyHeadingY, kPictureZ);
  minorPicture = engine::Sprite::create(minorPictureName(biandiao));
  if (minorPicture != nullptr) minorPicture->setTag(biandiao);
  // The picture alone shows the key ("1=D" .. "1=E", in the page's style); a second, plain letter
  // beside the buttons would only repeat it.
  addAt(minorPicture, kKeyPictureX, kKeyButtonsY, kPictureZ);

  const engine::MenuCallback change = [this](engine::Ref* sender) { changeMinor(sender); };
  engine::MenuItemImage* lower = engine::MenuItemImage::create(
      "help_jiangdiao_iphone-hd.png", "help_jiangdiao_iphone-hd.png", "help_jiangdiao_iphone-hd.png", change);
  engine::MenuItemImage* raise =
      engine::MenuItemImage::create("help_shengdiao_iphone-hd.png", "help_shengdiao_iphone-hd.png", change);
  if (lower != nullptr) {
    lower->setTag(-1);
    lower->setPosition(place(360, kKeyButtonsY));
    lower->setEnabled(biandiao != 1);
  }
  if (raise != nullptr) {
    raise->setTag(1);
    raise->setPosition(place(480, kKeyButtonsY));
    raise->setEnabled(biandiao != 7);
  }
  minorMenu = rowMenu(lower, raise);
  if (minorMenu != nullptr) addChild(minorMenu, kRowMenuZ);
}

void HelpScene_iPhone::initTuner() {
  engine::MenuItem* tuner = pageButton("help_tuner_iphone-hd.png", "调音", [this](engine::Ref* s) { openTuner(s); });
  if (tuner == nullptr) return;
  tuner->setPosition(place(kTunerButtonX, kKeyButtonsY));
  tunerMenu = rowMenu(tuner, nullptr);
  if (tunerMenu != nullptr) addChild(tunerMenu, kRowMenuZ);
}

void HelpScene_iPhone::openTuner(engine::Ref*) {
  if (!beginLeaving("****tuner")) return;
  // This page is replaced, not kept below (it builds itself again on every entry); the tuner's
  // back brings the settings page back.
  engine::Director::getInstance()->replaceScene(TunerScene_iPhone::scene([] {
    nowpage = 1;
    return HelpScene_iPhone::scene();
  }));
}

void HelpScene_iPhone::changeMinor(engine::Ref* sender) {
  auto* button = dynamic_cast<engine::Node*>(sender);
  if (button == nullptr || minorPicture == nullptr) return;
  const int key = minorPicture->getTag() + button->getTag();
  if (key < 1 || key > 7) {
    engine::logWarning(kTag, "key %d is outside 1..7; the key stays %d", key, minorPicture->getTag());
    return;
  }
  if (engine::MenuItem* lower = rowItem(minorMenu, -1)) lower->setEnabled(key != 1);
  if (engine::MenuItem* raise = rowItem(minorMenu, 1)) raise->setEnabled(key != 7);

  // The new picture takes the old one's place (scrolled position included) and its member, so
  // later drags move the node on screen.
  const engine::Vec2 at = minorPicture->getPosition();
  minorPicture->removeFromParentAndCleanup(true);
  minorPicture = engine::Sprite::create(minorPictureName(key));
  if (minorPicture != nullptr) {
    minorPicture->setPosition(at);
    minorPicture->setTag(key);
    addChild(minorPicture, kPictureZ);
  }
  biandiao = key;
  isBianD = true;
  storeSettings();
}

void HelpScene_iPhone::initJiQiao() {
  rowHeadings[1] = engine::Sprite::create("skill_iphone-hd.png");
  addAt(rowHeadings[1], 230, kSkillRowY, kPictureZ);
  const engine::MenuCallback change = [this](engine::Ref* sender) { changeSkill(sender); };
  engine::MenuItemImage* on = rowButton("turnon1_iphone-hd.png", "turnon2_iphone-hd.png", 1, change);
  engine::MenuItemImage* off = rowButton("turnoff1_iphone-hd.png", "turnoff2_iphone-hd.png", -1, change);
  if (on != nullptr) on->setPosition(place(360, kSkillRowY));
  if (off != nullptr) off->setPosition(place(480, kSkillRowY));
  skillMenu = rowMenu(on, off);
  if (skillMenu != nullptr) addChild(skillMenu, kRowMenuZ);
  showChoice(skillMenu, isSkill);
  for (int i = 0; i < 3; ++i) {
    // 20 points, or 22 when laid out for the window's shape: 12 CSS px on a small phone.
    skillLines[i] =
        engine::Label::createWithSystemFont(kSkillLines[i], "Helvetica", screenFit == kScreenKeepRatio ? 22 : 20);
    if (skillLines[i] == nullptr) continue;
    skillLines[i]->setColor(kBlack);
    skillLines[i]->setAnchorPoint(engine::Vec2(0, 0.5f));
    addAt(skillLines[i], 190, kSkillLineY[i], kPictureZ);
  }
}

void HelpScene_iPhone::changeSkill(engine::Ref* sender) {
  auto* button = dynamic_cast<engine::Node*>(sender);
  if (button == nullptr) return;
  isSkill = button->getTag() == 1;
  showChoice(skillMenu, isSkill);
  storeSettings();
}

void HelpScene_iPhone::initYinSe() {
  rowHeadings[2] = engine::Sprite::create("yinse_iphone-hd.png");
  addAt(rowHeadings[2], 230, kTimbreRowY, kPictureZ);
  const engine::MenuCallback change = [this](engine::Ref* sender) { changeYinSe(sender); };
  engine::MenuItemImage* standard = rowButton("biaozhun1_iphone-hd.png", "biaozhun2_iphone-hd.png", 1, change);
  engine::MenuItemImage* mellow = rowButton("yuanrun1_iphone-hd.png", "yuanrun2_iphone-hd.png", -1, change);
  if (standard != nullptr) standard->setPosition(place(360, kTimbreRowY));
  if (mellow != nullptr) mellow->setPosition(place(480, kTimbreRowY));
  yinseMenu = rowMenu(standard, mellow);
  if (yinseMenu != nullptr) addChild(yinseMenu, kRowMenuZ);
  showChoice(yinseMenu, sound == kTimbreForte);
}

void HelpScene_iPhone::changeYinSe(engine::Ref* sender) {
  havechange = true;
  auto* button = dynamic_cast<engine::Node*>(sender);
  sound = button != nullptr && button->getTag() == 1 ? kTimbreForte : kTimbreSoft;
  showChoice(yinseMenu, sound == kTimbreForte);
  storeSettings();
}

void HelpScene_iPhone::initChangeUI() {
  rowHeadings[3] = engine::Sprite::create("zither_iphone-hd.png");
  addAt(rowHeadings[3], 230, kSkinRowY, kPictureZ);
  // The thumbnails are hit-tested here (on a touch's end), over their touch areas.
  redMini = engine::Sprite::create("redmini_iphone-hd.png");
  addAt(redMini, 360, kSkinRowY, kPictureZ);
  xiandaiMini = engine::Sprite::create("xiandaimini_iphone-hd.png");
  addAt(xiandaiMini, 500, kSkinRowY, kPictureZ);
  for (engine::Sprite* thumbnail : {redMini, xiandaiMini})
    if (thumbnail != nullptr) thumbnail->setTouchTarget(true);
  selectedMark = engine::Sprite::create("selected_iphone-hd.png");
  engine::Sprite* chosen = zitherTypes == kSkinModern ? xiandaiMini : redMini;
  if (selectedMark != nullptr) {
    addChild(selectedMark, kMarkZ);
    selectedMark->setPosition(chosen != nullptr ? chosen->getPosition()
                                                : place(zitherTypes == kSkinModern ? 500 : 360, kSkinRowY));
  }
}

void HelpScene_iPhone::changeSkinAt(const engine::Vec2& worldPoint) {
  struct Choice {
    engine::Sprite* thumbnail;
    int skin;
  };
  const Choice choices[2] = {{redMini, kSkinRed}, {xiandaiMini, kSkinModern}};
  for (const Choice& choice : choices) {
    if (choice.thumbnail == nullptr || !choice.thumbnail->getTouchArea().containsPoint(worldPoint)) continue;
    zitherTypes = choice.skin;
    if (selectedMark != nullptr) selectedMark->setPosition(choice.thumbnail->getPosition());
    ispush = true;
    storeSettings();
  }
}

void HelpScene_iPhone::initHuaMian() {
  rowHeadings[4] = engine::Sprite::create("huamian_iphone-hd.png");
  addAt(rowHeadings[4], 230, kScreenRowY, kPictureZ);
  const engine::MenuCallback change = [this](engine::Ref* sender) { changeHuaMian(sender); };
  engine::MenuItemImage* stretch = rowButton("lashen1_iphone-hd.png", "lashen2_iphone-hd.png", 1, change);
  engine::MenuItemImage* ratio = rowButton("yuanbili1_iphone-hd.png", "yuanbili2_iphone-hd.png", -1, change);
  if (stretch != nullptr) stretch->setPosition(place(360, kScreenRowY));
  if (ratio != nullptr) ratio->setPosition(place(480, kScreenRowY));
  huamianMenu = rowMenu(stretch, ratio);
  if (huamianMenu != nullptr) addChild(huamianMenu, kRowMenuZ);
  showChoice(huamianMenu, screenFit == kScreenStretch);
}

void HelpScene_iPhone::changeHuaMian(engine::Ref* sender) {
  auto* button = dynamic_cast<engine::Node*>(sender);
  if (button == nullptr) return;
  screenFit = button->getTag() == 1 ? kScreenStretch : kScreenKeepRatio;
  showChoice(huamianMenu, screenFit == kScreenStretch);
  storeSettings();
  // The scenes lay themselves out again when the Director sees the new size (this page included).
  applyScreenFit();
}

void HelpScene_iPhone::setRowMenusEnabled(bool enabled) {
  for (engine::Menu* menu : {minorMenu, skillMenu, yinseMenu, huamianMenu, faqMenu, tunerMenu}) {
    if (menu != nullptr) menu->setEnabled(enabled);
  }
}
