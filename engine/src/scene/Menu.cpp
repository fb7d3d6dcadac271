// Menu: tracks one touch at a time over its items (claim and swallow on an enabled, visible item,
// select while on it, activate on lift) and lays items out in rows or columns.
#include "engine/Menu.h"

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/Log.h"
#include "engine/Touch.h"
#include "scene/Create.h"

namespace engine {

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
  auto* menu = new Menu();
  return finishCreate(menu, menu->initWithArray(items));
}

Menu::~Menu() {
  if (listener_) listener_->release();
}

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
  if (!Layer::init()) return false;
  cascadeOpacity_ = true;
  const Size win = Director::getInstance()->getWinSize();
  setPosition(Vec2(win.width / 2, win.height / 2));
  for (MenuItem* item : items) addChild(item, 0);

  listener_ = EventListenerTouchOneByOne::create();
  listener_->retain();
  listener_->setSwallowTouches(true);
  listener_->onTouchBegan = [this](Touch* touch, Event*) {
    if (tracking_ || !enabled_) return false;
    for (Node* n = this; n; n = n->getParent()) {
      if (!n->isVisible()) return false;
    }
    MenuItem* item = itemAt(touch->getLocation());
    if (!item) return false;
    selectedItem_ = item;
    tracking_ = true;
    item->selected();
    return true;
  };
  listener_->onTouchMoved = [this](Touch* touch, Event*) {
    MenuItem* item = itemAt(touch->getLocation());
    if (item == selectedItem_) return;
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = item;
    if (item) item->selected();
  };
  listener_->onTouchEnded = [this](Touch*, Event*) {
    tracking_ = false;
    MenuItem* item = selectedItem_;
    selectedItem_ = nullptr;
    if (!item) return;
    item->retain();
    item->unselected();
    item->activate();
    item->release();
  };
  listener_->onTouchCancelled = [this](Touch*, Event*) {
    tracking_ = false;
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = nullptr;
  };
  Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_, this);
  return true;
}

void Menu::addChild(Node* child, int localZOrder, int tag) {
  if (child && !dynamic_cast<MenuItem*>(child)) {
    logWarning("Menu", "addChild refused: only menu items can be added to a menu");
    return;
  }
  Layer::addChild(child, localZOrder, tag);
}

void Menu::removeChild(Node* child, bool cleanup) {
  if (child && child == selectedItem_) selectedItem_ = nullptr;
  Layer::removeChild(child, cleanup);
}

void Menu::onEnter() { Layer::onEnter(); }

void Menu::onExit() {
  if (selectedItem_) selectedItem_->unselected();
  selectedItem_ = nullptr;
  tracking_ = false;
  Layer::onExit();
}

MenuItem* Menu::itemAt(const Vec2& worldPoint) const {
  // The item whose picture is under the point, else one whose touch area (a finger's size) holds it.
  const std::vector<Node*>& children = getChildren();
  for (int pass = 0; pass < 2; ++pass) {
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      auto* item = dynamic_cast<MenuItem*>(*it);
      if (!item || !item->isVisible() || !item->isEnabled()) continue;
      if (pass == 0 ? item->containsWorldPoint(worldPoint) : item->getTouchArea().containsPoint(worldPoint))
        return item;
    }
  }
  return nullptr;
}

}  // namespace engine
