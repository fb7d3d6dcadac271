// Menu items: a node with enabled and selected states and a callback that receives the item.
// MenuItemSprite / MenuItemImage show a normal, selected or disabled picture; MenuItemToggle
// cycles through sub-items when activated. Anchor (0.5, 0.5); they cascade opacity.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/Node.h"

namespace engine {

using MenuCallback = std::function<void(Ref* sender)>;

class MenuItem : public Node {
 public:
  static MenuItem* create(const MenuCallback& callback = nullptr);
  bool initWithCallback(const MenuCallback& callback);

  // The finger went down on or moved onto the item / left it.
  virtual void selected() { selected_ = true; }
  virtual void unselected() { selected_ = false; }
  // The finger lifted on the item: runs the callback with this item (when enabled).
  virtual void activate();
  virtual void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isEnabled() const { return enabled_; }
  bool isSelected() const { return selected_; }
  void setCallback(const MenuCallback& callback) { callback_ = callback; }
  // The item's area in its parent's space.
  Rect rect() const { return getBoundingBox(); }

 public:
  // Public for createAndInit; use create().
  MenuItem();

 protected:
  MenuCallback callback_;
  bool enabled_ = true;
  bool selected_ = false;
};

class MenuItemSprite : public MenuItem {
 public:
  // Retains the images as its children. `selected` and `disabled` may be null (normal is shown).
  static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr,
                                const MenuCallback& callback = nullptr);
  static MenuItemSprite* create(Node* normal, Node* selected, const MenuCallback& callback);
  bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, const MenuCallback& callback);

  void setNormalImage(Node* image);
  void setSelectedImage(Node* image);
  void setDisabledImage(Node* image);
  Node* getNormalImage() const { return normal_; }
  Node* getSelectedImage() const { return selectedImage_; }
  Node* getDisabledImage() const { return disabled_; }

  void selected() override;
  void unselected() override;
  void setEnabled(bool enabled) override;

 public:
  // Public for createAndInit; use create().
  MenuItemSprite() = default;

 protected:
  void updateImagesVisibility();

 private:
  Node* normal_ = nullptr;  // children of this item
  Node* selectedImage_ = nullptr;
  Node* disabled_ = nullptr;
  void replaceImage(Node*& slot, Node* image);
};

class MenuItemImage : public MenuItemSprite {
 public:
  // Pictures by file name; null (with the sprite's log line) when the normal picture is missing.
  // An empty name for the selected or disabled picture means none.
  static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                               const MenuCallback& callback = nullptr);
  static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                               const std::string& disabledImage, const MenuCallback& callback = nullptr);
  bool initWithFiles(const std::string& normalImage, const std::string& selectedImage, const std::string& disabledImage,
                     const MenuCallback& callback);

 public:
  // Public for createAndInit; use create().
  MenuItemImage() = default;
};

class MenuItemToggle : public MenuItem {
 public:
  // createWithCallback(callback, itemA, itemB) or, customarily, (callback, itemA, itemB, nullptr).
  template <typename... Items>
  static MenuItemToggle* createWithCallback(const MenuCallback& callback, Items... items) {
    std::vector<MenuItem*> list;
    (appendItem(list, items), ...);
    return createWithCallback(callback, list);
  }
  static MenuItemToggle* createWithCallback(const MenuCallback& callback, const std::vector<MenuItem*>& items);
  ~MenuItemToggle() override;

  void addSubItem(MenuItem* item);
  const std::vector<MenuItem*>& getSubItems() const { return subItems_; }
  // Shows sub-item `index` (out-of-range indexes are ignored with a log line).
  void setSelectedIndex(unsigned index);
  unsigned getSelectedIndex() const { return selectedIndex_; }
  MenuItem* getSelectedItem() const;

  // Moves to the next sub-item (wrapping), then runs the callback with this toggle.
  void activate() override;
  void selected() override;
  void unselected() override;
  void setEnabled(bool enabled) override;

 public:
  // Public for createAndInit; use create().
  MenuItemToggle() = default;

 protected:
 private:
  std::vector<MenuItem*> subItems_;  // retained; the shown one is also a child
  unsigned selectedIndex_ = 0;
  static void appendItem(std::vector<MenuItem*>& list, MenuItem* item) { list.push_back(item); }
  static void appendItem(std::vector<MenuItem*>&, std::nullptr_t) {}
};

}  // namespace engine
