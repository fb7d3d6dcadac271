// The help scene's page builders: settings with the contact lines and the FAQ sheet (page 1), the
// playing techniques (page 2) and the ten famous pieces with their looping music (pages 3..12).
#include "Platform/HostBridge.h"
#include "app/AppShared.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "help/HelpScene_iPhone.h"
#include "help/ShidaPieces.h"

namespace {

const char* const kTag = "help";
const char* const kHelpMusic = "canghai.mp3";
const engine::Color3B kBlack(0, 0, 0);
constexpr int kPictureZ = 2;
constexpr int kContentZ = 10;
constexpr int kPopupZ = 1000;

// What a player can reach when the host says nothing of its own.
const char* const kPlayLine = "弹奏：在琴码右边拨弦，在左边按弦；“更多”里有曲库和帮助。";
const char* const kRecordingsLine = "录音与乐谱：录音结束后交给发布页面";
// The FAQ heading's left end and middle, then the lines below it (their top edges follow on).
constexpr float kBlockX = 200;
constexpr float kFaqHeadingY = 560;  // below the settings rows, on the first screen
constexpr float kFirstLineTop = 586;
constexpr float kLineGap = 12;
constexpr float kLineWidth = 680;  // wraps clear of the next-page button

}  // namespace

void HelpScene_iPhone::initScene1() {
  engine::AudioEngine::getInstance()->playBackgroundMusic(kHelpMusic, true);
  popup = nullptr;
  initMinor();
  initTuner();
  initHuaMian();
  initJiQiao();
  initYinSe();
  initChangeUI();
  initAboutUs();
}

void HelpScene_iPhone::initAboutUs() {
  engine::Label* faqText = engine::Label::createWithSystemFont("常见问题", "Georgia-Bold", 28);
  if (faqText != nullptr) {
    faqText->setColor(engine::Color3B(150, 30, 24));
    engine::MenuItemSprite* faq =
        engine::MenuItemSprite::create(faqText, nullptr, [this](engine::Ref* sender) { help(sender); });
    if (faq != nullptr) {
      // The block's heading: above its first line, at the lines' left edge.
      faq->setAnchorPoint(engine::Vec2(0, 0.5f));
      faq->setPosition(place(kBlockX, kFaqHeadingY));
      faqMenu = engine::Menu::createWithArray({faq});
      if (faqMenu != nullptr) {
        faqMenu->setPosition(0, 0);
        addChild(faqMenu, kContentZ);
      }
    }
  }
  std::vector<std::string> lines = HostBridge::getCurrent()->helpLines();
  if (lines.empty()) lines = {kPlayLine, kRecordingsLine};
  if (lines.size() > static_cast<size_t>(kContactLineCount)) lines.resize(kContactLineCount);
  float top = kFirstLineTop;
  for (size_t i = 0; i < lines.size(); ++i) {
    contactLabels[i] = engine::Label::createWithSystemFont(lines[i], "Georgia-Bold", 24, engine::Size(kLineWidth, 0));
    if (contactLabels[i] == nullptr) continue;
    contactLabels[i]->setColor(kBlack);
    contactLabels[i]->setAnchorPoint(engine::Vec2(0, 1));
    addAt(contactLabels[i], kBlockX, top, kContentZ);
    top += contactLabels[i]->getContentSize().height + kLineGap;
  }
}

void HelpScene_iPhone::help(engine::Ref*) {
  if (popup != nullptr) return;
  popup = engine::Sprite::create("wenzi.png");
  if (popup == nullptr) return;
  const engine::Size win = engine::Director::getInstance()->getWinSize();
  popup->setPosition(win.width / 2, win.height / 2);
  addChild(popup, kPopupZ);
  // The rows' buttons lie under the sheet and take touches before this layer does.
  setRowMenusEnabled(false);
}

void HelpScene_iPhone::closePopup() {
  if (popup == nullptr) return;
  popup->removeFromParentAndCleanup(true);
  popup = nullptr;
  setRowMenusEnabled(true);
}

void HelpScene_iPhone::initScene2() {
  engine::AudioEngine::getInstance()->playBackgroundMusic(kHelpMusic, true);
  headingPicture = engine::Sprite::create("tech_iphone-hd.png");
  addAt(headingPicture, 480, 70, kPictureZ);
  introducePicture = engine::Sprite::create("introduce_iphone-hd.png");
  addAt(introducePicture, 480, 230, kPictureZ);
  secondPicture = engine::Sprite::create("zhifa_iphone-hd.png");
  addAt(secondPicture, 480, 820, kPictureZ);
}

void HelpScene_iPhone::initScene3ToScene12() {
  const ShidaPiece* piece = shidaPieceForPage(nowpage);
  if (piece == nullptr) {
    engine::logWarning(kTag, "no famous piece for page %d", nowpage);
    return;
  }
  engine::AudioEngine::getInstance()->playBackgroundMusic(piece->sound, true);
  shidaView(piece->title, piece->picture, piece->description);
}

void HelpScene_iPhone::shidaView(const char* title, const char* picture, const char* description) {
  headingPicture = engine::Sprite::create("mingqu_iphone-hd.png");
  addAt(headingPicture, 480, 70, kContentZ);
  secondPicture = engine::Sprite::create(picture);
  if (secondPicture != nullptr) secondPicture->setScale(0.55f);
  addAt(secondPicture, 480, 230, kContentZ);
  titleLabel = engine::Label::createWithTTF(title, "ch_kaisu.ttf", 32, engine::Size(), engine::TextAlignH::Left,
                                            engine::TextAlignV::Top);
  if (titleLabel != nullptr) titleLabel->setColor(kBlack);
  addAt(titleLabel, 480, 120, kContentZ);
  descriptionLabel = engine::Label::createWithTTF(description, "ch_kaisu.ttf", 28, engine::Size(600, 1700),
                                                  engine::TextAlignH::Left, engine::TextAlignV::Top);
  if (descriptionLabel != nullptr) {
    descriptionLabel->setColor(kBlack);
    descriptionLabel->setAnchorPoint(engine::Vec2(0.5f, 1));
  }
  addAt(descriptionLabel, 480, 320, kContentZ);
}
