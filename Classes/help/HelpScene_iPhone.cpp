// The help scene's frame: background and bottom buttons, page choice with wrap-around, leaving
// (guarded to once per scene), the back key, and drag scrolling with its per-page limits.
#include "help/HelpScene_iPhone.h"

#include <algorithm>

#include "app/AppShared.h"
#include "app/PageLayout.h"
#include "engine/AudioEngine.h"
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

namespace {

const char* const kTag = "help";
const float kScrollLimits[HelpScene_iPhone::kPageCount] = {280, 680,  1095, 425, 1345, 475,
                                                           5,   1095, 1020, 630, 280,  1180};
constexpr int kBackgroundZ = 1;
constexpr int kBottomMenuZ = 100;
constexpr int kFooterZ = kBottomMenuZ - 1;  // over every page's content, under the buttons
// The background picture's size (the footer band is its bottom).
constexpr float kBackgroundWidth = 1136;
constexpr float kBackgroundHeight = 640;

}  // namespace

float HelpScene_iPhone::scrollLimitOf(int page) {
  return page >= 1 && page <= kPageCount ? kScrollLimits[page - 1] : 0.0f;
}

engine::Scene* HelpScene_iPhone::scene() {
  engine::Scene* scene = engine::Scene::create();
  if (scene == nullptr) return nullptr;
  if (HelpScene_iPhone* layer = create()) scene->addChild(layer);
  return scene;
}

HelpScene_iPhone* HelpScene_iPhone::create() { return engine::createAndInit<HelpScene_iPhone>(); }

bool HelpScene_iPhone::init() {
  if (!engine::Layer::init()) return false;
  initMenu();
  engine::EventListenerKeyboard* keys = engine::EventListenerKeyboard::create();
  keys->onKeyReleased = [this](engine::KeyCode code, engine::Event* event) { onKeyReleased(code, event); };
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
  return true;
}

void HelpScene_iPhone::initMenu() {
  const engine::Size win = engine::Director::getInstance()->getWinSize();
  addCoverBackground(this, "help_land_iphone-hd.png", kBackgroundZ);
  std::vector<engine::MenuItem*> items;
  if (engine::MenuItem* backButton =
          pageButton("help_back_iphone-hd.png", "返回", [this](engine::Ref* sender) { back(sender); })) {
    backButton->setPosition(70, win.height - 70);
    items.push_back(backButton);
  }
  if (engine::MenuItem* nextButton =
          pageButton("help_next_iphone-hd.png", "下一页", [this](engine::Ref* sender) { next(sender); })) {
    nextButton->setPosition(win.width - 90, 40);
    items.push_back(nextButton);
  }
  if (engine::MenuItem* previousButton =
          pageButton("help_previous_iphone-hd.png", "上一页", [this](engine::Ref* sender) { previous(sender); })) {
    previousButton->setPosition(90, 40);
    items.push_back(previousButton);
  }
  bottomMenu = engine::Menu::createWithArray(items);
  if (bottomMenu != nullptr) {
    bottomMenu->setPosition(0, 0);
    addChild(bottomMenu, kBottomMenuZ);
  }
}

void HelpScene_iPhone::onEnter() {
  engine::Layer::onEnter();
  // The window changed shape (or the screen row changed the fit): the same page, laid out afresh.
  engine::NotificationCenter::getInstance()->addObserver(this, engine::Director::kWinSizeChangedNotification,
                                                         [this](engine::Ref*) {
                                                           if (beginLeaving("****relayout"))
                                                             engine::Director::getInstance()->replaceScene(scene());
                                                         });
  if (touchListener_ != nullptr) return;  // registered on the first entry; it lives as long as the layer
  touchListener_ = engine::EventListenerTouchOneByOne::create();
  touchListener_->setSwallowTouches(true);
  touchListener_->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
  touchListener_->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchMoved(t, e); };
  touchListener_->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
  touchListener_->onTouchCancelled = [this](engine::Touch*, engine::Event*) { dragging = false; };
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_, this);
}

void HelpScene_iPhone::onExit() {
  engine::NotificationCenter::getInstance()->removeAllObservers(this);
  engine::Layer::onExit();
}

void HelpScene_iPhone::onEnterTransitionDidFinish() {
  engine::Layer::onEnterTransitionDidFinish();
  if (nowpage < 1 || nowpage > kPageCount) nowpage = 1;
  showPage(nowpage);
  coverContentUnderButtons();
  engine::Director::getInstance()->getTextureCache()->removeUnusedTextures();
}

void HelpScene_iPhone::showPage(int page) {
  if (page == 1) {
    initScene1();
  } else if (page == 2) {
    initScene2();
  } else {
    initScene3ToScene12();
  }
}

void HelpScene_iPhone::coverContentUnderButtons() {
  if (bottomMenu == nullptr) return;
  const engine::Size win = engine::Director::getInstance()->getWinSize();
  float contentLeft = win.width, contentRight = 0;
  for (engine::Node* node : scrollNodes()) {
    const engine::Rect box = node->getBoundingBox();
    contentLeft = std::min(contentLeft, box.getMinX());
    contentRight = std::max(contentRight, box.getMaxX());
  }
  bool across = false;
  for (engine::Node* item : bottomMenu->getChildren()) {
    const engine::Rect box = item->getBoundingBox();
    if (box.getMaxY() > win.height / 2) continue;  // 返回 at the top: the content passes beside it
    across = across || (box.getMaxX() > contentLeft && box.getMinX() < contentRight);
  }
  if (!across) return;
  engine::Sprite* band = engine::Sprite::create("help_footer_iphone-hd.png");
  if (band == nullptr) return;
  // Placed as the background is, which covers the window from its centre.
  const float scale = std::max(win.width / kBackgroundWidth, win.height / kBackgroundHeight);
  band->setScale(scale);
  band->setAnchorPoint(engine::Vec2(0.5f, 0));
  band->setPosition(win.width / 2, win.height / 2 - kBackgroundHeight * scale / 2);
  addChild(band, kFooterZ);
}

bool HelpScene_iPhone::beginLeaving(const char* logLine) {
  if (leaving) return false;
  leaving = true;
  engine::log(kTag, "%s", logLine);
  engine::AudioEngine::getInstance()->stopBackgroundMusic();
  return true;
}

void HelpScene_iPhone::back(engine::Ref*) {
  if (!beginLeaving("****back")) return;
  engine::Director::getInstance()->popScene();
}

void HelpScene_iPhone::next(engine::Ref*) {
  if (!beginLeaving("****next")) return;
  if (bottomMenu != nullptr) bottomMenu->setEnabled(false);
  nowpage = nowpage >= kPageCount ? 1 : nowpage + 1;
  engine::Director::getInstance()->replaceScene(scene());
}

void HelpScene_iPhone::previous(engine::Ref*) {
  if (!beginLeaving("****previous")) return;
  if (bottomMenu != nullptr) bottomMenu->setEnabled(false);
  nowpage = nowpage <= 1 ? kPageCount : nowpage - 1;
  engine::Director::getInstance()->replaceScene(scene());
}

void HelpScene_iPhone::onKeyReleased(engine::KeyCode code, engine::Event*) {
  if (code == engine::KeyCode::BACK) back(this);
}

engine::Vec2 HelpScene_iPhone::place(float x, float y) const {
  const engine::Size win = engine::Director::getInstance()->getWinSize();
  return engine::Vec2((win.width - kColumnWidth) / 2 + x, win.height - y);
}

void HelpScene_iPhone::addAt(engine::Node* node, float x, float y, int z) {
  if (node == nullptr) return;
  node->setPosition(place(x, y));
  addChild(node, z);
}

std::vector<engine::Node*> HelpScene_iPhone::scrollNodes() const {
  std::vector<engine::Node*> nodes = {headingPicture, secondPicture, introducePicture, titleLabel,  descriptionLabel,
                                      minorMenu,      skillMenu,     yinseMenu,        huamianMenu, minorPicture,
                                      redMini,        xiandaiMini,   selectedMark,     faqMenu,     tunerMenu};
  nodes.insert(nodes.end(), std::begin(rowHeadings), std::end(rowHeadings));
  nodes.insert(nodes.end(), std::begin(skillLines), std::end(skillLines));
  nodes.insert(nodes.end(), std::begin(contactLabels), std::end(contactLabels));
  nodes.erase(std::remove(nodes.begin(), nodes.end(), nullptr), nodes.end());
  return nodes;
}

bool HelpScene_iPhone::onTouchBegan(engine::Touch* touch, engine::Event*) {
  engine::log(kTag, "****onTouchBegan");
  if (popup != nullptr) {
    if (!popup->containsWorldPoint(touch->getLocation())) closePopup();
    return false;  // neither the closing touch nor one on the sheet scrolls or picks a skin
  }
  return true;
}

void HelpScene_iPhone::onTouchMoved(engine::Touch* touch, engine::Event*) {
  const engine::Vec2 p = convertToNodeSpace(touch->getLocation());
  if (dragging) {
    const float dy = p.y - lastTouchPoint.y;
    if (dragMayMove(scrollOffset, scrollLimitOf(nowpage), dy)) {
      for (engine::Node* node : scrollNodes()) node->setPositionY(node->getPositionY() + dy);
      scrollOffset += dy;
    }
  }
  lastTouchPoint = p;
  dragging = true;
}

void HelpScene_iPhone::onTouchEnded(engine::Touch* touch, engine::Event*) {
  dragging = false;
  if (nowpage == 1) changeSkinAt(touch->getLocation());
}
