// The song list page: background, back button, title bar and song rows; dragging, the row tap that
// opens the mode dialog, the dialog's choice and leaving (at most one pop).
#include "songs/SongScene_iPhone.h"

#include <algorithm>
#include <cmath>

#include "app/PageLayout.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "engine/Touch.h"
#include "engine/View.h"
#include "songs/BestResults.h"
#include "songs/LessonVerdict.h"
#include "songs/VerdictText.h"

namespace {

const char* const kTag = "songs";
constexpr int kBackZ = 100;
// Above the page and the back button, below the dialog: sees touches before the rows' menu does.
constexpr int kTouchCatcherZ = 999;
// Laid out for the window's shape (原比例), texts that would fall under 12 CSS px on a small phone
// (640 design units over 360 px) are drawn larger: the hint picture, the song titles (in their 1.5x rows).
constexpr float kWideHintScale = 1.35f;
constexpr int kWideTitleSize = 15;

engine::Node* child(const engine::Node* parent, int tag) { return parent->getChildByTag(tag); }

// Beside a row, outside it: its origin and difficulty on the left, its best results on the right, in
// the page's ink, at kDetailSize design units whatever the row's scale.
constexpr float kDetailSize = 20;
constexpr float kDetailGap = 8;  // between the row's edge and its details, row units
const engine::Color3B kDetailInk(0x3a, 0x22, 0x18);
const int kResultTempos[] = {50, 75, 100};

engine::Label* addDetail(engine::Node* row, const std::string& text, bool left, int tag) {
  if (text.empty()) return nullptr;
  const float scale = row->getScaleX() > 0 ? row->getScaleX() : 1;
  engine::Label* label = engine::Label::createWithTTF(text, "arial.ttf", kDetailSize / scale, engine::Size(),
                                                      left ? engine::TextAlignH::Right : engine::TextAlignH::Left,
                                                      engine::TextAlignV::Center);
  if (label == nullptr) return nullptr;
  label->setColor(kDetailInk);
  const engine::Size size = row->getContentSize();
  label->setAnchorPoint(engine::Vec2(left ? 1.0f : 0.0f, 0.5f));
  label->setPosition(left ? -kDetailGap : size.width + kDetailGap, size.height / 2);
  row->addChild(label, 0, tag);
  return label;
}

}  // namespace

std::string SongScene_iPhone::songDetailsText(const MySong& song) {
  std::string text = song.origin;
  if (song.difficulty >= 0) {
    if (!text.empty()) text += " · ";
    text += "难度 " + std::to_string(static_cast<int>(std::lround(song.difficulty)));
  }
  return text;
}

std::string SongScene_iPhone::bestResultsText(int song) {
  std::string text;
  for (int tempo : kResultTempos) {
    const int best = bestResult(song, tempo);
    if (best < 0) continue;
    text += (text.empty() ? "最佳 " : "  ") + std::to_string(tempo) + "% " + starsText(scoreStars(best)) + " " +
            std::to_string(best);
  }
  return text;
}

engine::Scene* SongScene_iPhone::scene() {
  engine::Scene* scene = engine::Scene::create();
  SongScene_iPhone* layer = create();
  if (scene != nullptr && layer != nullptr) scene->addChild(layer);
  return scene;
}

SongScene_iPhone* SongScene_iPhone::create() { return engine::createAndInit<SongScene_iPhone>(); }

SongScene_iPhone::~SongScene_iPhone() {
  if (alertLayer != nullptr) alertLayer->setRotateLayerDelegate(nullptr);
  for (MySong* song : localSongs) song->release();
}

bool SongScene_iPhone::init() {
  if (!engine::Layer::init()) return false;
  leaving = false;
  engine::Director* director = engine::Director::getInstance();
  director->getTextureCache()->removeUnusedTextures();
  const engine::Size win = director->getWinSize();

  alertLayer = RotateLayer::createWithColor(engine::Color4B(0, 0, 0, 0));
  if (alertLayer != nullptr) {
    alertLayer->showWithWhichAlertView(RotateAlertWaiting);
    addChild(alertLayer, kAlertZ);
  }

  addCoverBackground(this, "help_land_ipad.png", 1);

  backButton = pageButton("help_back.png", "返回", [this](engine::Ref* sender) { back(sender); });
  if (backButton != nullptr) {
    backButton->setPosition(35, win.height - 35);
    engine::Menu* backMenu = engine::Menu::create(backButton, nullptr);
    backMenu->setPosition(0, 0);
    addChild(backMenu, kBackZ);
  }

  engine::Node* touchCatcher = engine::Node::create();
  addChild(touchCatcher, kTouchCatcherZ);
  engine::EventListenerTouchOneByOne* touches = engine::EventListenerTouchOneByOne::create();
  touches->setSwallowTouches(true);
  touches->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
  touches->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchMoved(t, e); };
  touches->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
  touches->onTouchCancelled = [this](engine::Touch* t, engine::Event* e) { onTouchCancelled(t, e); };
  engine::EventDispatcher* dispatcher = director->getEventDispatcher();
  dispatcher->addEventListenerWithSceneGraphPriority(touches, touchCatcher);
  engine::EventListenerKeyboard* keys = engine::EventListenerKeyboard::create();
  keys->onKeyReleased = [this](engine::KeyCode code, engine::Event* e) { onKeyReleased(code, e); };
  dispatcher->addEventListenerWithSceneGraphPriority(keys, this);
  engine::EventListenerMouse* wheel = engine::EventListenerMouse::create();
  wheel->onMouseScroll = [this](engine::EventMouseScroll* e) { scrollFromWheel(e->getScrollY()); };
  dispatcher->addEventListenerWithSceneGraphPriority(wheel, this);

  initSongList();
  return true;
}

void SongScene_iPhone::initSongList() {
  addDatabaseList();
  finishLoadingSongTitles(RefArray::create(), RefArray::create());
}

void SongScene_iPhone::finishLoadingSongTitles(RefArray*, RefArray*) {
  if (alertLayer != nullptr) alertLayer->removeFromParentAndCleanup(true);
  alertLayer = nullptr;
  showSongList();
}

void SongScene_iPhone::showSongList() {
  const engine::Size win = engine::Director::getInstance()->getWinSize();
  const float x = win.width / 2;
  if (engine::Sprite* titleBar = engine::Sprite::create("gequ_iphone-hd.png")) {
    titleBar->setPosition(x, win.height - 28);
    addChild(titleBar, kTitleBarTag, kTitleBarTag);
  }
  if (engine::Sprite* hidden = engine::Sprite::create("white_iphone-hd.png")) {
    hidden->setPosition(x, win.height - 70);
    hidden->setVisible(false);
    addChild(hidden, kHiddenDecorationTag, kHiddenDecorationTag);
  }
  if (engine::Sprite* decoration = engine::Sprite::create("whites_iphone-hd.png")) {
    decoration->setPosition(x, win.height - 90);
    // Laid out for a wide screen's shape there is room for the hint at a size a phone shows at 12 CSS px.
    if (screenFit == kScreenKeepRatio) decoration->setScale(kWideHintScale);
    addChild(decoration, kDecorationTag, kDecorationTag);
  }
  engine::Menu* list = engine::Menu::create();
  list->setPosition(0, 0);
  addChild(list, kListMenuTag, kListMenuTag);
  showLocalSong();
}

void SongScene_iPhone::showLocalSong() {
  engine::Menu* list = listMenu();
  if (list == nullptr) return;
  const engine::Size win = engine::Director::getInstance()->getWinSize();
  const int rows = std::min(kMaxRows, static_cast<int>(localSongs.size()));
  for (int i = 0; i < rows; ++i) {
    engine::MenuItemImage* row =
        engine::MenuItemImage::create("black_iphone-hd.png", "black_iphone-hd.png", "black_iphone-hd.png",
                                      [this](engine::Ref* sender) { selsonglocal(sender); });
    if (row == nullptr) continue;  // the engine logs the missing picture
    row->setPosition(win.width / 2, win.height - 180 - rowSpacing() * static_cast<float>(i));
    row->setScale(1.5f);
    const MySong& song = *localSongs[static_cast<size_t>(i)];
    addDetail(row, songDetailsText(song), true, kRowDetailsTag);
    addDetail(row, bestResultsText(song.song), false, kRowBestTag);
    if (engine::Label* title =
            engine::Label::createWithTTF(localSongs[static_cast<size_t>(i)]->nameCn, "arial.ttf",
                                         screenFit == kScreenKeepRatio ? kWideTitleSize : 14, engine::Size(),
                                         engine::TextAlignH::Center, engine::TextAlignV::Top)) {
      title->setPosition(row->getContentSize().width / 2, row->getContentSize().height / 2);
      row->addChild(title);
    }
    list->addChild(row, 0, i);
    lastRowY = static_cast<int>(row->getPositionY());
  }
  if (!songLibraryError.empty()) showLibraryNotice(rows);
}

void SongScene_iPhone::showLibraryNotice(int row) {
  const engine::Size win = engine::Director::getInstance()->getWinSize();
  const std::string text = "无法读取曲库 zither.sqlite（" + songLibraryError + "）";
  const engine::Size box(win.width - 80, 0);
  engine::Label* notice =
      engine::Label::createWithTTF(text, "arial.ttf", 20, box, engine::TextAlignH::Center, engine::TextAlignV::Top);
  // Said even when the list's own font is missing too.
  if (notice == nullptr) {
    notice =
        engine::Label::createWithSystemFont(text, "sans", 20, box, engine::TextAlignH::Center, engine::TextAlignV::Top);
  }
  if (notice == nullptr) return;
  notice->setColor(engine::Color3B(140, 30, 20));  // dark red on the light page, where titles would be
  notice->setPosition(win.width / 2, win.height - 180 - rowSpacing() * static_cast<float>(row));
  addChild(notice, kLibraryNoticeTag, kLibraryNoticeTag);
}

engine::Menu* SongScene_iPhone::listMenu() const { return dynamic_cast<engine::Menu*>(getChildByTag(kListMenuTag)); }

void SongScene_iPhone::selsonglocal(engine::Ref* sender) {
  auto* row = dynamic_cast<engine::Node*>(sender);
  if (row == nullptr || alertLayer != nullptr || leaving) return;
  if (engine::Menu* list = listMenu()) list->setEnabled(false);
  alertLayer = RotateLayer::createWithColor(engine::Color4B(0, 0, 0, 0));
  if (alertLayer == nullptr) {
    if (engine::Menu* list = listMenu()) list->setEnabled(true);
    return;
  }
  alertLayer->setRotateLayerDelegate(this);
  alertLayer->setTag(row->getTag());
  alertLayer->showWithWhichAlertView(RotateAlertChoice);
  // The dialog covers the row: it names the song it is about.
  const int index = row->getTag();
  if (index >= 0 && index < static_cast<int>(localSongs.size()))
    alertLayer->showChoiceTitle(localSongs[static_cast<size_t>(index)]->nameCn);
  addChild(alertLayer, kAlertZ);
  dialogOpen = true;
}

void SongScene_iPhone::catchButtonTag(int tag) {
  if (alertLayer == nullptr) return;
  const int row = alertLayer->getTag();
  // The dialog's own button is running this: the layer goes at the end of the frame, not now.
  alertLayer->retain();
  alertLayer->setRotateLayerDelegate(nullptr);
  alertLayer->removeFromParentAndCleanup(true);
  alertLayer->autorelease();
  alertLayer = nullptr;
  if (tag != kChoiceDemonstration && tag != kChoicePractice && tag != kChoiceTimedPractice) {
    if (engine::Menu* list = listMenu()) list->setEnabled(true);
    dialogOpen = false;
    teaching = false;  // a lesson running under the list ends when the instrument returns
    return;
  }
  dialogOpen = false;
  if (leaving || row < 0 || row >= static_cast<int>(localSongs.size())) return;
  teachingMode = tag == kChoiceDemonstration ? kTeachingDemonstration
                 : tag == kChoicePractice    ? kTeachingPractice
                                             : kTeachingTimed;
  LoadDataFromDatabase(localSongs[static_cast<size_t>(row)]->song);
  teachingSongTitle = localSongs[static_cast<size_t>(row)]->nameCn;
  teachingSong = localSongs[static_cast<size_t>(row)]->song;
  teaching = true;
  leaving = true;
  engine::Director::getInstance()->popScene();
}

float SongScene_iPhone::rowSpacing() {
  const engine::View* view = engine::Director::getInstance()->getOpenGLView();
  return std::max(kRowSpacing, view != nullptr ? std::ceil(view->getMinimumTouchSize().height) : 0.0f);
}

void SongScene_iPhone::onEnter() {
  engine::Layer::onEnter();
  engine::NotificationCenter::getInstance()->addObserver(this, engine::Director::kWinSizeChangedNotification,
                                                         [this](engine::Ref*) {
                                                           if (leaving) return;
                                                           leaving = true;
                                                           engine::Director::getInstance()->replaceScene(scene());
                                                         });
}

void SongScene_iPhone::onExit() {
  engine::NotificationCenter::getInstance()->removeAllObservers(this);
  engine::Layer::onExit();
}

void SongScene_iPhone::back(engine::Ref*) {
  if (alertLayer != nullptr || leaving) return;
  leaving = true;
  engine::Director::getInstance()->popScene();
}

void SongScene_iPhone::onKeyReleased(engine::KeyCode code, engine::Event*) {
  if (code == engine::KeyCode::BACK && !dialogOpen) back(nullptr);
}

engine::MenuItem* SongScene_iPhone::rowAt(const engine::Vec2& location) const {
  engine::Menu* list = listMenu();
  if (list == nullptr || !list->isEnabled() || !list->isVisible()) return nullptr;
  return list->itemAt(location);
}

bool SongScene_iPhone::onTouchBegan(engine::Touch* touch, engine::Event*) {
  engine::log(kTag, "***onTouchBegan...");
  const engine::Vec2 location = touch->getLocation();
  pressedRow = dialogOpen ? nullptr : rowAt(location);
  // The back button takes its own touches, unless a row lies over it.
  if (pressedRow == nullptr && backButton != nullptr && backButton->containsWorldPoint(location)) return false;
  touchActive = true;
  lastTouch = convertToNodeSpace(location);
  touchStart = lastTouch;
  dragging = false;
  if (pressedRow != nullptr) pressedRow->selected();
  return true;
}

void SongScene_iPhone::moveList(float dy) {
  for (int tag : {kListMenuTag, kTitleBarTag, kDecorationTag, kHiddenDecorationTag, kLibraryNoticeTag}) {
    if (engine::Node* node = child(this, tag)) node->setPositionY(node->getPositionY() + dy);
  }
  scrollOffset += dy;
}

void SongScene_iPhone::onTouchMoved(engine::Touch* touch, engine::Event*) {
  engine::log(kTag, "***onTouchMoved...");
  const engine::Vec2 p = convertToNodeSpace(touch->getLocation());
  const float limit = 200.0f - static_cast<float>(lastRowY);
  if (touchActive && !dialogOpen) {
    const float dy = p.y - lastTouch.y;
    if (dragMayMove(scrollOffset, limit, dy)) moveList(dy);
  }
  lastTouch = p;
  touchActive = true;
  if (!dragging && std::hypot(p.x - touchStart.x, p.y - touchStart.y) > kDragDistance) {
    dragging = true;
    if (pressedRow != nullptr) pressedRow->unselected();
  }
}

void SongScene_iPhone::scrollFromWheel(float notches) {
  if (dialogOpen || alertLayer != nullptr || leaving) return;
  // Up (positive) brings the first rows back; the wheel stops at either end instead of overshooting.
  const float limit = std::max(0.0f, 200.0f - static_cast<float>(lastRowY));
  const float target = std::min(std::max(scrollOffset - notches * kWheelNotch, 0.0f), limit);
  if (target != scrollOffset) moveList(target - scrollOffset);
}

void SongScene_iPhone::onTouchEnded(engine::Touch* touch, engine::Event*) {
  engine::log(kTag, "***onTouchEnded...");
  touchActive = false;
  engine::MenuItem* row = pressedRow;
  pressedRow = nullptr;
  if (row == nullptr) return;
  row->unselected();
  // A tap: the finger stayed near where it began and lifts on the same row, which is still live.
  if (dragging || dialogOpen || rowAt(touch->getLocation()) != row) return;
  row->retain();
  row->activate();
  row->release();
}

void SongScene_iPhone::onTouchCancelled(engine::Touch*, engine::Event*) {
  touchActive = false;
  if (pressedRow != nullptr) pressedRow->unselected();
  pressedRow = nullptr;
}
