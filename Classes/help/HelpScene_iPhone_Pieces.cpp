// The help scene's page builders: settings with the contact lines and the FAQ sheet (page 1), the
// playing techniques (page 2) and the ten famous pieces with their looping music (pages 3..12).
#include "app/AppShared.h"
#include "help/HelpScene_iPhone.h"
#include "help/ShidaPieces.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"

namespace {

const char* const kTag = "help";
const char* const kHelpMusic = "canghai.mp3";
const engine::Color3B kBlack(0, 0, 0);
constexpr int kPictureZ = 2;
constexpr int kContentZ = 10;
constexpr int kPopupZ = 1000;

// Where to find what the project offers beyond these pages; no person or address is named.
const char* const kContactLines[4] = {
    "使用说明：程序目录中的 README.md",
    "问题与建议：请提交到本项目的问题跟踪",
    "录音位置：数据目录下的 recordings 文件夹",
    "添加曲目：参见 content/songs/README.md",
};
const float kContactY[4] = {710, 770, 830, 890};

}  // namespace

void HelpScene_iPhone::initScene1() {
  engine::AudioEngine::getInstance()->playBackgroundMusic(kHelpMusic, true);
  popup = nullptr;
  initMinor();
  initJiQiao();
  initYinSe();
  initChangeUI();
  initAboutUs();
}

void HelpScene_iPhone::initAboutUs() {
  for (int i = 0; i < 4; ++i) {
    contactLabels[i] = engine::Label::createWithSystemFont(kContactLines[i], "Georgia-Bold", 24);
    if (contactLabels[i] == nullptr) continue;
    contactLabels[i]->setColor(kBlack);
    contactLabels[i]->setAnchorPoint(engine::Vec2(0, 0.5f));
    addAt(contactLabels[i], 200, kContactY[i], kContentZ);
  }
  engine::Label* faqText = engine::Label::createWithSystemFont("常见问题", "Georgia-Bold", 28);
  if (faqText == nullptr) return;
  faqText->setColor(engine::Color3B(150, 30, 24));
  engine::MenuItemSprite* faq =
      engine::MenuItemSprite::create(faqText, nullptr, [this](engine::Ref* sender) { help(sender); });
  if (faq == nullptr) return;
  faq->setPosition(place(760, 710));
  faqMenu = engine::Menu::createWithArray({faq});
  if (faqMenu == nullptr) return;
  faqMenu->setPosition(0, 0);
  addChild(faqMenu, kContentZ);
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
