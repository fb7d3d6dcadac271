// The instrument scene's construction, layout, skins and return to the screen.
// Pictures that cannot be loaded are logged by the engine and left out; the scene still builds.
#include "zither/ZitherScene_iPhone.h"

#include <algorithm>
#include <cstdio>

#include "app/StoredSettings.h"
#include "engine/Director.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "help/RotateLayer.h"
#include "zither/NotationStrip.h"

namespace {

struct Skin {
  const char* background;
  const char* scrollStrip;
};
const Skin kRedSkin{"red_bg_iphone-hd.jpg", "red_scroll_bg-hd.png"};
const Skin kModernSkin{"xiandai_bg_iphone-hd.jpg", "xiandai_scroll_bg-hd.png"};

std::string stringPartName(int number, char side) {
  char name[64];
  std::snprintf(name, sizeof name, "line_red_%d%c_iphone-hd.png", number, side);
  return name;
}

// The new skin's thumb starts at the bottom; put it where the board's current scroll puts it so
// that the next drag continues from there instead of jumping.
void placeScrollThumb(ZitherScene_iPhone& scene, engine::Node* board) {
  engine::Node* thumb = scene.getChildByTag(ZitherScene_iPhone::kScrollThumbTag);
  if (board == nullptr || thumb == nullptr) return;
  thumb->setPositionY(thumbYForBoard(scene.currentFrame(), board->getPositionY()));
}

}  // namespace

engine::Scene* ZitherScene_iPhone::createScene() {
  engine::Scene* scene = engine::Scene::create();
  ZitherScene_iPhone* layer = create();
  if (scene != nullptr && layer != nullptr) scene->addChild(layer);
  return scene;
}

ZitherScene_iPhone* ZitherScene_iPhone::create() { return engine::createAndInit<ZitherScene_iPhone>(); }

ZitherScene_iPhone::ZitherScene_iPhone() {
  isRecording = false;
  lastBackKeyTime = 0;
}

ZitherScene_iPhone::~ZitherScene_iPhone() {
  engine::NotificationCenter::getInstance()->removeAllObservers(this);
  if (recordingAlert != nullptr) recordingAlert->setRotateLayerDelegate(nullptr);
  if (biaojiArray != nullptr) biaojiArray->release();
  // songNotes stays alive for the process: other scenes keep reading it after this one goes.
}

bool ZitherScene_iPhone::init() {
  if (!engine::Layer::init()) return false;
  xOffset = kZitherXOffset;
  setScalesForWindow();
  zitherHeight = kZitherHeight;
  registerInput();
  observeRecordEndings();
  engine::NotificationCenter::getInstance()->addObserver(this, engine::Director::kWinSizeChangedNotification,
                                                         [this](engine::Ref*) { layoutForWindow(); });
  startGame();
  return true;
}

void ZitherScene_iPhone::startGame() {
  boardModel.setAllEnabled(true);
  loadStoredSettings();  // key, techniques, timbre and skin as the player left them
  isBianD = false;
  havechange = false;
  ispush = false;
  teaching = false;
  teachingMode = kTeachingDemonstration;
  scrollButton = nullptr;
  changeSoundXishu();

  if (engine::Node* old = getChildByTag(kBoardTag)) removeChild(old, true);
  engine::Layer* board = engine::Layer::create();
  board->setPosition(0, 0);
  addChild(board, 0, kBoardTag);

  initArray();
  loadAudio(nullptr);
  addElement();
  yinjieWithSound();
}

void ZitherScene_iPhone::addElement() {
  addZither();
  changeUI();
  initMenu();
}

engine::Node* ZitherScene_iPhone::getBoard() const { return getChildByTag(kBoardTag); }

void ZitherScene_iPhone::addZither() {
  engine::Node* board = getBoard();
  if (board == nullptr) return;
  for (int i = 0; i < kXianCount; ++i) {
    board->removeChildByTag(kLeftPartTagBase + i, true);
    board->removeChildByTag(kRightPartTagBase + i, true);
    board->removeChildByTag(kSparkTagBase + i, true);
  }
  const ZitherFrame frame = currentFrame();
  for (int i = 0; i < kXianCount; ++i) {
    const engine::Vec2 atBridge(frame.bridgeXOf(i), frame.restYOf(i));
    const int number = kXianCount - i;
    if (engine::Sprite* left = engine::Sprite::create(stringPartName(number, 'L'))) {
      left->setAnchorPoint(engine::Vec2(1, 0.5f));
      left->setPosition(atBridge);
      left->setScaleX(uiScaleX * 0.5f);
      left->setScaleY(uiScale * 0.5f);
      board->addChild(left, kLeftPartTagBase, kLeftPartTagBase + i);
    }
    if (engine::Sprite* right = engine::Sprite::create(stringPartName(number, 'R'))) {
      right->setAnchorPoint(engine::Vec2(0, 0.5f));
      right->setPosition(atBridge);
      right->setScaleX(uiScaleX * 0.5f);
      right->setScaleY(uiScale * 0.5f);
      board->addChild(right, kRightPartTagBase, kRightPartTagBase + i);
    }
  }
  for (int i = 0; i < kXianCount; ++i) {
    if (engine::Sprite* spark = engine::Sprite::create("spark_ipad.png")) {
      spark->setPosition(frame.leftMiddleXOf(i), frame.restYOf(i));
      board->addChild(spark, kSparkTagBase, kSparkTagBase + i);
      spark->setVisible(false);
    }
  }
}

void ZitherScene_iPhone::changeUI() {
  engine::Node* board = getBoard();
  if (board == nullptr) return;
  board->removeChildByTag(kBackgroundTag, true);
  board->removeChildByTag(kTopBarTag, true);
  removeChildByTag(kScrollStripTag, true);
  removeChildByTag(kScrollThumbTag, true);
  removeChildByTag(kScrollThumbTag + 1, true);
  scrollButton = nullptr;  // a drag left on the old thumb must not reach the removed node

  const engine::Size win = engine::Director::getInstance()->getWinSize();
  const Skin& skin = zitherTypes == kSkinRed ? kRedSkin : kModernSkin;
  // The board's pictures widen with the board; the strip, the thumb and the menus keep their shape.
  if (engine::Sprite* top = engine::Sprite::create("top_iphone-hd.png")) {
    top->setAnchorPoint(engine::Vec2(0.5f, 0));
    top->setScaleX(uiScaleX * 0.5f);
    top->setScaleY(uiScale * 0.5f);
    top->setPosition(win.width / 2, 0);
    board->addChild(top, kTopBarTag, kTopBarTag);
  }
  if (engine::Sprite* thumb = engine::Sprite::create("scroll-hd.png")) {
    thumb->setAnchorPoint(engine::Vec2(1, 0.5f));
    thumb->setPosition(win.width, kScrollThumbMargin);
    addChild(thumb, kScrollThumbTag, kScrollThumbTag);
  }
  if (engine::Sprite* background = engine::Sprite::create(skin.background)) {
    background->setAnchorPoint(engine::Vec2(0.5f, 0));
    background->setScaleX(uiScaleX * 0.5f);
    background->setScaleY(uiScale * 0.5f);
    background->setPosition(win.width / 2, 0);
    board->addChild(background, kBackgroundTag, kBackgroundTag);
  }
  if (engine::Sprite* strip = engine::Sprite::create(skin.scrollStrip)) {
    strip->setAnchorPoint(engine::Vec2(1, 0));
    // The window's whole height (twice the picture's in the 640-high design).
    const float stripHeight = strip->getContentSize().height;
    strip->setScaleY(stripHeight > 0 ? win.height / stripHeight : uiScale);
    strip->setPosition(win.width, 0);
    strip->setTouchTarget(true);
    addChild(strip, kScrollStripTag, kScrollStripTag);
  }
  ispush = false;
}

void ZitherScene_iPhone::setScalesForWindow() {
  const engine::Size win = engine::Director::getInstance()->getWinSize();
  uiScaleX = win.width / kZitherTableWidth;
  uiScale = std::min(uiScaleX, win.height / kZitherTableHeight);
  layoutHeight = win.height;
}

void ZitherScene_iPhone::layoutForWindow() {
  engine::Node* board = getBoard();
  if (board == nullptr) return;
  const float oldHeight = layoutHeight;
  setScalesForWindow();
  addZither();
  changeUI();
  if (!isRecording) {
    // The menus again (the stop tab hangs from the window's top, the clock's size follows the fit);
    // a running recording keeps its toggle and clock as they are.
    initMenu();
    if (engine::Node* stopMenu = getChildByTag(kStopTeachingTag)) stopMenu->setVisible(lessonRunning);
  } else if (engine::Node* stopMenu = getChildByTag(kStopTeachingTag)) {
    stopMenu->setPositionY(stopMenu->getPositionY() + layoutHeight - oldHeight);
  }
  // The board keeps its scroll inside the new range.
  const ZitherFrame frame = currentFrame();
  board->setPositionY(std::min(0.0f, std::max(frame.winHeight - frame.boardHeight(), board->getPositionY())));
  placeScrollThumb(*this, board);
  keepSideMenuInView();
  if (NotationStrip* strip = lessonStrip()) {
    // The strip again across the new width, at the same note and with the same loop.
    const int current = strip->currentNote();
    showNotationStrip();
    if (NotationStrip* again = lessonStrip()) {
      again->setCurrentNote(current);
      again->showLoop(lessonChoice.loop ? lessonChoice.firstBar : -1, lessonChoice.lastBar);
    }
  }
  if (biaojiArray != nullptr) {
    for (size_t k = 0; k < biaojiArray->size(); ++k) {
      auto* biaoji = dynamic_cast<engine::Node*>(biaojiArray->at(k));
      if (biaoji != nullptr && validXian(biaoji->getTag()))
        biaoji->setPositionX(frame.rightMiddleXOf(biaoji->getTag()));
    }
  }
}

void ZitherScene_iPhone::removeSprite(engine::Node* sprite) {
  if (sprite != nullptr) sprite->removeFromParentAndCleanup(true);
}

void ZitherScene_iPhone::onEnter() {
  engine::Layer::onEnter();
  engine::Director::getInstance()->getTextureCache()->removeUnusedTextures();
  resetTips();
  if (ispush) {
    addElement();
    placeScrollThumb(*this, getBoard());
  }
  if (isBianD) {
    yinjieWithSound();
    changeSoundXishu();
  }
  if (havechange) changeSound();
  if (teaching) {
    playLessonKey();
    // A lesson chosen (or coming back) starts from its first note, with no span chosen yet.
    lessonChoice = LessonChoice{};
    removeNotationStrip();
    startTeaching();
    if (engine::Node* stopButton = getChildByTag(kStopTeachingTag)) stopButton->setVisible(true);
  } else if (lessonRunning) {
    endTeaching();  // the song list cancelled the lesson while it was shown
  }
  enableSideMenu();
}
