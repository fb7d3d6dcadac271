// Menu items: the base item, picture items (normal / selected / disabled) and the toggle.
#include "engine/MenuItem.h"

#include "engine/Log.h"
#include "engine/Sprite.h"
#include "scene/Create.h"

namespace engine {

// --- MenuItem

MenuItem::MenuItem() {
  anchor_ = Vec2(0.5f, 0.5f);
  cascadeOpacity_ = true;
}

MenuItem* MenuItem::create(const MenuCallback& callback) {
  auto* item = new MenuItem();
  return finishCreate(item, item->initWithCallback(callback));
}

bool MenuItem::initWithCallback(const MenuCallback& callback) {
  callback_ = callback;
  return true;
}

void MenuItem::activate() {
  if (!enabled_ || !callback_) return;
  retain();  // the callback may remove this item
  const MenuCallback callback = callback_;
  callback(this);
  release();
}

// --- MenuItemSprite

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, const MenuCallback& callback) {
  auto* item = new MenuItemSprite();
  return finishCreate(item, item->initWithNormalSprite(normal, selected, disabled, callback));
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, const MenuCallback& callback) {
  return create(normal, selected, nullptr, callback);
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled, const MenuCallback& callback) {
  if (!normal) {
    logWarning("MenuItem", "menu item refused: the normal image is null");
    return false;
  }
  initWithCallback(callback);
  setNormalImage(normal);
  setSelectedImage(selected);
  setDisabledImage(disabled);
  return true;
}

void MenuItemSprite::replaceImage(Node*& slot, Node* image) {
  if (image == slot) return;
  if (slot) removeChild(slot, true);
  slot = image;
  if (image) {
    if (image->getParent()) image->removeFromParentAndCleanup(false);
    addChild(image, 0);
    image->setAnchorPoint(Vec2(0, 0));
    image->setPosition(Vec2(0, 0));
  }
  updateImagesVisibility();
}

void MenuItemSprite::setNormalImage(Node* image) {
  replaceImage(normal_, image);
  if (normal_) setContentSize(normal_->getContentSize());
}

void MenuItemSprite::setSelectedImage(Node* image) { replaceImage(selectedImage_, image); }
void MenuItemSprite::setDisabledImage(Node* image) { replaceImage(disabled_, image); }

void MenuItemSprite::updateImagesVisibility() {
  Node* shown = normal_;
  if (!enabled_) {
    if (disabled_) shown = disabled_;
  } else if (selected_ && selectedImage_) {
    shown = selectedImage_;
  }
  for (Node* image : {normal_, selectedImage_, disabled_}) {
    if (image) image->setVisible(image == shown);
  }
}

void MenuItemSprite::selected() {
  MenuItem::selected();
  updateImagesVisibility();
}

void MenuItemSprite::unselected() {
  MenuItem::unselected();
  updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
  MenuItem::setEnabled(enabled);
  updateImagesVisibility();
}

// --- MenuItemImage

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const MenuCallback& callback) {
  return create(normalImage, selectedImage, "", callback);
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const std::string& disabledImage, const MenuCallback& callback) {
  auto* item = new MenuItemImage();
  return finishCreate(item, item->initWithFiles(normalImage, selectedImage, disabledImage, callback));
}

bool MenuItemImage::initWithFiles(const std::string& normalImage, const std::string& selectedImage,
                                  const std::string& disabledImage, const MenuCallback& callback) {
  Sprite* normal = Sprite::create(normalImage);
  if (!normal) return false;  // the sprite logged the file
  Sprite* selected = selectedImage.empty() ? nullptr : Sprite::create(selectedImage);
  Sprite* disabled = disabledImage.empty() ? nullptr : Sprite::create(disabledImage);
  return initWithNormalSprite(normal, selected, disabled, callback);
}

// --- MenuItemToggle

MenuItemToggle* MenuItemToggle::createWithCallback(const MenuCallback& callback, const std::vector<MenuItem*>& items) {
  auto* toggle = new MenuItemToggle();
  toggle->initWithCallback(callback);
  for (MenuItem* item : items) toggle->addSubItem(item);
  if (!toggle->subItems_.empty()) toggle->setSelectedIndex(0);
  toggle->autorelease();
  return toggle;
}

MenuItemToggle::~MenuItemToggle() {
  for (MenuItem* item : subItems_) item->release();
}

void MenuItemToggle::addSubItem(MenuItem* item) {
  if (!item) {
    logWarning("MenuItem", "toggle sub-item refused: it is null");
    return;
  }
  item->retain();
  subItems_.push_back(item);
  if (subItems_.size() == 1) setSelectedIndex(0);
}

void MenuItemToggle::setSelectedIndex(unsigned index) {
  if (index >= subItems_.size()) {
    logWarning("MenuItem", "toggle index %u ignored: %zu sub-items", index, subItems_.size());
    return;
  }
  MenuItem* current = selectedIndex_ < subItems_.size() ? subItems_[selectedIndex_] : nullptr;
  if (current && current->getParent() == this) removeChild(current, false);
  selectedIndex_ = index;
  MenuItem* item = subItems_[index];
  if (item->getParent()) item->removeFromParentAndCleanup(false);
  addChild(item, 0);
  const Size size = item->getContentSize();
  setContentSize(size);
  item->setPosition(Vec2(size.width / 2, size.height / 2));
}

MenuItem* MenuItemToggle::getSelectedItem() const {
  return selectedIndex_ < subItems_.size() ? subItems_[selectedIndex_] : nullptr;
}

void MenuItemToggle::activate() {
  if (!enabled_) return;
  if (!subItems_.empty()) setSelectedIndex((selectedIndex_ + 1) % static_cast<unsigned>(subItems_.size()));
  MenuItem::activate();
}

void MenuItemToggle::selected() {
  MenuItem::selected();
  if (MenuItem* item = getSelectedItem()) item->selected();
}

void MenuItemToggle::unselected() {
  MenuItem::unselected();
  if (MenuItem* item = getSelectedItem()) item->unselected();
}

void MenuItemToggle::setEnabled(bool enabled) {
  MenuItem::setEnabled(enabled);
  for (MenuItem* item : subItems_) item->setEnabled(enabled);
}

}  // namespace engine
