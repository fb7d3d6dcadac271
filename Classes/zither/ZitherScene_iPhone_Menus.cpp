// The instrument scene's buttons: stop-teaching button, side menu (record, more, platform) with the
// recording clock and the "NEW" badge, the more pop-up and its fades, navigation and the back key.
#include "zither/ZitherScene_iPhone.h"

#include <cstdint>

#include "Platform/HostBridge.h"
#include "Platform/TipsController.h"
#include "engine/Actions.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "songs/LessonVerdictLayer.h"

namespace {

const char* const kTag = "zither";
const char* const kIconNewKey = "icon_new";
#ifdef __EMSCRIPTEN__
const char* const kBackAgainNotice = "再次点击返回键离开";  // a page leaves; it cannot quit
#else
const char* const kBackAgainNotice = "再次点击返回键退出";
#endif
const engine::Color3B kSelectedGrey(166, 166, 166);
constexpr float kMoreMenuFadeSeconds = 0.1f;
constexpr int kBackKeyWindowSeconds = 2;
constexpr float kStopTabBelowTop = 36;  // the stop-lesson tab's top edge below the window's

// Side menu: one column at x = (xOffset / 2 + kSideColumnX) x 2, design y of each piece.
constexpr float kSideColumnX = 28;
constexpr float kRecordToggleY = 300;
constexpr float kRecordClockY = 240;  // the clock and its background
constexpr int kRecordClockFontSize = 15;
constexpr int kRecordClockWindowShapeFontSize = 20;  // laid out for the window's shape: 12 CSS px on a phone
constexpr float kMoreButtonY = 170;
constexpr float kPlatformButtonY = 60;
// "More" pop-up: left edge at x = (xOffset / 2 + kMorePopupX) x 2, middle at kMorePopupY x 2;
// its three buttons' x in design units, on the pop-up's middle line.
constexpr float kMorePopupX = 45;
constexpr float kMorePopupY = 85;
constexpr float kSongListButtonX = 260;
constexpr float kHelpButtonX = 400;
constexpr float kTunerButtonX = 540;

int64_t getCurrentTimeSec() { return engine::wallClockSeconds(); }

// A button with one picture for both states, the selected one tinted grey; null when the picture
// is missing (the engine logs its name).
engine::MenuItemImage* greyedButton(const std::string& normal, const std::string& selected,
                                    const engine::MenuCallback& callback) {
  engine::MenuItemImage* item = engine::MenuItemImage::create(normal, selected, callback);
  if (item != nullptr && item->getSelectedImage() != nullptr) item->getSelectedImage()->setColor(kSelectedGrey);
  return item;
}

// A menu of the items that could be made.
engine::Menu* menuOf(std::initializer_list<engine::MenuItem*> items) {
  std::vector<engine::MenuItem*> present;
  for (engine::MenuItem* item : items)
    if (item != nullptr) present.push_back(item);
  engine::Menu* menu = engine::Menu::createWithArray(present);
  if (menu != nullptr) menu->setPosition(0, 0);
  return menu;
}

}  // namespace

float ZitherScene_iPhone::sideColumnX() const { return (xOffset / 2 + kSideColumnX) * 2; }

engine::Node* ZitherScene_iPhone::sideMenuItem(int tag) const {
  engine::Node* board = getBoard();
  engine::Node* sideMenu = board != nullptr ? board->getChildByTag(kSideMenuTag) : nullptr;
  return sideMenu != nullptr ? sideMenu->getChildByTag(tag) : nullptr;
}

void ZitherScene_iPhone::initMenu() {
  const engine::Size win = engine::Director::getInstance()->getWinSize();
  engine::Node* board = getBoard();
  if (board == nullptr) return;

  removeChildByTag(kStopTeachingTag, true);
  engine::MenuItemImage* stop =
      engine::MenuItemImage::create("btn_jieshu_1_ipad.png", "btn_jieshu_1_ipad.png", [this](engine::Ref*) {
        if (teaching) interruptEndTeach();
      });
  if (stop != nullptr) {
    // Against the left edge, in the border left of every string's peg and below the board's top
    // rim: it hides no string or bridge at any scroll, and the side column stays below it.
    stop->setAnchorPoint(engine::Vec2(0, 1));
    stop->setPosition(0, win.height - kStopTabBelowTop);
  }
  if (engine::Menu* stopMenu = menuOf({stop})) {
    addChild(stopMenu, kStopTeachingTag, kStopTeachingTag);
    stopMenu->setVisible(false);
  }

  board->removeChildByTag(kSideMenuTag, true);
  board->removeChildByTag(kRecordBackgroundTag, true);
  board->removeChildByTag(kRecordClockTag, true);
  newBadge = nullptr;  // it went with the old side menu

  const float x = sideColumnX();
  const int clockSize = screenFit == kScreenKeepRatio ? kRecordClockWindowShapeFontSize : kRecordClockFontSize;
  if (engine::Sprite* background = engine::Sprite::create("pic_luyin_bg_iphone@2x.png")) {
    background->setPosition(x, kRecordClockY);
    background->setScale(static_cast<float>(clockSize) / kRecordClockFontSize);  // around the clock's text
    board->addChild(background, kRecordBackgroundTag, kRecordBackgroundTag);
  }
  if (engine::Label* clock = engine::Label::createWithTTF("00:00", "arial.ttf", clockSize)) {
    clock->setPosition(x, kRecordClockY);
    board->addChild(clock, kRecordClockTag, kRecordClockTag);
  }

  engine::MenuItemImage* notRecording = greyedButton("btn_replay_iphone@2x.png", "btn_finish_iphone@2x.png", nullptr);
  engine::MenuItemImage* recording = greyedButton("btn_finish_iphone@2x.png", "btn_replay_iphone@2x.png", nullptr);
  engine::MenuItemToggle* toggle = nullptr;
  if (notRecording != nullptr && recording != nullptr) {
    toggle = engine::MenuItemToggle::createWithCallback([this](engine::Ref* sender) { recordToggleTouched(sender); },
                                                        notRecording, recording, nullptr);
    toggle->setPosition(x, kRecordToggleY);
    toggle->setTag(kRecordToggleTag);
  }
  engine::MenuItemImage* more = greyedButton("btn_more_iphone@2x.png", "btn_more_iphone@2x.png",
                                             [this](engine::Ref* sender) { showMoreMenu(sender); });
  if (more != nullptr) {
    more->setPosition(x, kMoreButtonY);
    more->setTag(kMoreButtonTag);
  }
  engine::MenuItemImage* platform = greyedButton("btn_video_teach.png", "btn_video_teach.png",
                                                 [this](engine::Ref* sender) { platformTouched(sender); });
  if (platform != nullptr) {
    platform->setPosition(x, kPlatformButtonY);
    platform->setTag(kPlatformButtonTag);
    if (HostBridge::getCurrent()->marksVideoNew() &&
        !engine::UserDefault::getInstance()->getBoolForKey(kIconNewKey, false)) {
      if (engine::Sprite* badge = engine::Sprite::create("btn_new_teach.png")) {
        badge->setAnchorPoint(engine::Vec2(1, 1));
        badge->setPosition(platform->getContentSize().width, platform->getContentSize().height);
        platform->addChild(badge);
        newBadge = badge;
      }
    }
  }
  if (engine::Menu* sideMenu = menuOf({toggle, more, platform})) board->addChild(sideMenu, kSideMenuTag, kSideMenuTag);
  keepSideMenuInView();
}

void ZitherScene_iPhone::keepSideMenuInView() {
  engine::Node* board = getBoard();
  if (board == nullptr) return;
  // Children of the board placed against its scroll: their window y stays where initMenu and
  // showMoreMenu put them, whichever strings are on screen.
  const float againstScroll = -board->getPositionY();
  const struct {
    int tag;
    float y;
  } pieces[] = {{kSideMenuTag, 0},
                {kRecordBackgroundTag, kRecordClockY},
                {kRecordClockTag, kRecordClockY},
                {kMoreMenuBackgroundTag, kMorePopupY * 2}};
  for (const auto& piece : pieces) {
    if (engine::Node* node = board->getChildByTag(piece.tag)) node->setPositionY(piece.y + againstScroll);
  }
}

void ZitherScene_iPhone::setSideButtonsEnabled(bool enabled) {
  if (auto* platform = dynamic_cast<engine::MenuItem*>(sideMenuItem(kPlatformButtonTag))) platform->setEnabled(enabled);
  if (auto* toggle = dynamic_cast<engine::MenuItem*>(sideMenuItem(kRecordToggleTag))) toggle->setEnabled(enabled);
}

bool ZitherScene_iPhone::isMoreMenuShow() const {
  engine::Node* board = getBoard();
  return board != nullptr && board->getChildByTag(kMoreMenuBackgroundTag) != nullptr;
}

void ZitherScene_iPhone::showMoreMenu(engine::Ref* sender) {
  engine::log(kTag, "***showMoreMenu ...");
  if (isMoreMenuShow()) {
    hideMoreMenu(sender);
    return;
  }
  engine::Node* board = getBoard();
  if (board == nullptr) return;
  engine::Sprite* background =
      engine::Sprite::create(zitherTypes == kSkinRed ? "bg_more_iphone@2x.png" : "bg_more1_iphone@2x.png");
  if (background == nullptr) return;  // nothing to open; the side buttons stay as they are
  setSideButtonsEnabled(false);
  background->setAnchorPoint(engine::Vec2(0, 0.5f));
  background->setPosition((xOffset / 2 + kMorePopupX) * 2, kMorePopupY * 2);
  board->addChild(background, kMoreMenuBackgroundTag, kMoreMenuBackgroundTag);

  // m from the pop-up's unscrolled box, then the pop-up is placed against the board's scroll.
  const engine::Rect box = background->getBoundingBox();
  const float m = (box.getMinY() + box.size.height / 2) / 2;
  keepSideMenuInView();
  engine::MenuItemImage* songList =
      greyedButton("btn_song_iphone@2x.png", "btn_song_iphone@2x.png", [this](engine::Ref* s) { songListTouched(s); });
  if (songList != nullptr) {
    songList->setPosition(kSongListButtonX, m);
    songList->setTag(kSongListButtonTag);
  }
  engine::MenuItemImage* help = greyedButton("btn_helpinfo_iphone@2x.png", "btn_helpinfo_iphone@2x.png",
                                             [this](engine::Ref* s) { helpTouched(s); });
  if (help != nullptr) {
    help->setPosition(kHelpButtonX, m);
    help->setTag(kHelpButtonTag);
  }
  engine::MenuItemImage* tuner =
      greyedButton("btn_tuner_iphone@2x.png", "btn_tuner_iphone@2x.png", [this](engine::Ref* s) { tunerTouched(s); });
  if (tuner != nullptr) {
    tuner->setPosition(kTunerButtonX, m);
    tuner->setTag(kTunerButtonTag);
  }
  engine::Menu* menu = menuOf({songList, help, tuner});
  if (menu != nullptr) {
    menu->setOpacity(0);
    background->addChild(menu, kMoreMenuTag, kMoreMenuTag);
  }

  // The pop-up and its menu fade in together from transparent.
  background->setOpacity(0);
  engine::FadeIn* fadeIn = engine::FadeIn::create(kMoreMenuFadeSeconds);
  background->runAction(engine::Spawn::create(fadeIn, engine::CallFuncN::create([fadeIn](engine::Node* node) {
                                                if (engine::Node* items = node->getChildByTag(kMoreMenuTag))
                                                  items->runAction(fadeIn->clone());
                                              })));
}

void ZitherScene_iPhone::hideMoreMenu(engine::Ref*) {
  setSideButtonsEnabled(true);
  engine::Node* board = getBoard();
  engine::Node* background = board != nullptr ? board->getChildByTag(kMoreMenuBackgroundTag) : nullptr;
  if (background == nullptr) return;
  engine::FadeOut* fadeOut = engine::FadeOut::create(kMoreMenuFadeSeconds);
  background->runAction(
      engine::Sequence::create(engine::Spawn::create(fadeOut, engine::CallFuncN::create([fadeOut](engine::Node* node) {
                                                       if (engine::Node* items = node->getChildByTag(kMoreMenuTag))
                                                         items->runAction(fadeOut->clone());
                                                     })),
                               engine::CallFuncN::create([](engine::Node* node) {
                                 node->removeAllChildrenWithCleanup(true);
                                 node->removeFromParentAndCleanup(true);
                               })));
}

void ZitherScene_iPhone::leaveForScene(engine::Ref* sender, engine::Scene* target, const char* what) {
  if (isMoreMenuShow()) hideMoreMenu(sender);
  engine::Node* board = getBoard();
  auto* sideMenu = dynamic_cast<engine::Menu*>(board != nullptr ? board->getChildByTag(kSideMenuTag) : nullptr);
  if (sideMenu != nullptr) sideMenu->setEnabled(false);
  if (target != nullptr) {
    // Fingers still on the strings lift on the page that covers them: they are let go here (a
    // demonstration's presses are its own).
    if (!isDemonstrating()) releaseEveryFinger();
    engine::Director::getInstance()->pushScene(target);  // the side menu comes back on with onEnter
    return;
  }
  // Without the scene to show, staying here must leave the instrument usable.
  engine::logWarning(kTag, "%s is not available", what);
  if (sideMenu != nullptr) sideMenu->setEnabled(true);
}

// The ways out ask first while recording (ZitherScene_iPhone_LeavingRecording.cpp).
void ZitherScene_iPhone::songListTouched(engine::Ref*) { leaveBy(WayOut::SongList); }

void ZitherScene_iPhone::helpTouched(engine::Ref*) { leaveBy(WayOut::Help); }

void ZitherScene_iPhone::tunerTouched(engine::Ref*) { leaveBy(WayOut::Tuner); }

void ZitherScene_iPhone::platformTouched(engine::Ref*) {
  engine::log(kTag, "***platformTouched ...");
  if (newBadge != nullptr) {
    newBadge->removeFromParentAndCleanup(true);
    newBadge = nullptr;
  }
  engine::UserDefault::getInstance()->setBoolForKey(kIconNewKey, true);
  engine::UserDefault::getInstance()->flush();
  leaveBy(WayOut::Video);
}

void ZitherScene_iPhone::interruptEndTeach() {
  engine::log(kTag, "***interruptEndTeach ...");
  endTeaching();
}

void ZitherScene_iPhone::onKeyReleased(engine::KeyCode code, engine::Event*) {
  onKeyReleasedForPlay(code);
  if (auto* verdict = dynamic_cast<LessonVerdictLayer*>(getChildByTag(kVerdictTag))) {
    // The verdict panel takes the keys: Enter or the back key close it as its button does.
    if (code == engine::KeyCode::BACK || code == engine::KeyCode::ENTER) verdict->close();
    return;
  }
  if (isAskingToLeave()) {
    // The back key closes the recording alert as 继续录音 does; Enter takes its default.
    if (code == engine::KeyCode::BACK) catchButtonTag(kKeepRecording);
    if (code == engine::KeyCode::ENTER) catchButtonTag(kSaveAndLeave);
    return;
  }
  if (code != engine::KeyCode::BACK) return;
  const long now = static_cast<long>(getCurrentTimeSec());
  engine::log(kTag, "CurrentTimeSec: %ld", now);
  if (lastBackKeyTime != 0 && getCurrentTimeSec() <= lastBackKeyTime + kBackKeyWindowSeconds) {
    quitFromBackKey();
    return;
  }
  TipsController::getInstance()->showNotificationTips(kBackAgainNotice);
  lastBackKeyTime = static_cast<int>(getCurrentTimeSec());
}

void ZitherScene_iPhone::quitFromBackKey() {
  engine::log(kTag, "quitting by the back key");
  // Settings go out now; the program that runs the frame loop closes the audio device and exits 0
  // once the Director reports the end.
  engine::UserDefault::getInstance()->flush();
  engine::Director::getInstance()->end();
}

void ZitherScene_iPhone::enableSideMenu() {
  engine::Node* board = getBoard();
  if (auto* sideMenu = dynamic_cast<engine::Menu*>(board != nullptr ? board->getChildByTag(kSideMenuTag) : nullptr)) {
    sideMenu->setEnabled(true);
  }
}
