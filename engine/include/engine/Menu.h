// A layer of menu items that takes touches: a touch landing on an enabled, visible item is
// claimed and swallowed; the item is selected while the finger is on it and activated on lift.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/Layer.h"
#include "engine/MenuItem.h"

namespace engine {

class EventListenerTouchOneByOne;

class Menu : public Layer {
 public:
  // Menu::create(a, b) or Menu::create(a, b, nullptr). Like a layer, a menu is window-sized and
  // positioned by its corner, but it starts at the window's centre, so items at (0, 0) sit in the
  // middle of the screen; set the position to (0, 0) to place items in window coordinates.
  template <typename... Items>
  static Menu* create(Items... items) {
    std::vector<MenuItem*> list;
    (appendItem(list, items), ...);
    return createWithArray(list);
  }
  static Menu* createWithArray(const std::vector<MenuItem*>& items);
  bool initWithArray(const std::vector<MenuItem*>& items);

  // Only menu items may be added (anything else is refused with a log line).
  using Node::addChild;
  void addChild(Node* child, int localZOrder, int tag) override;

  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isEnabled() const { return enabled_; }

  void onEnter() override;
  void onExit() override;
  void removeChild(Node* child, bool cleanup = true) override;
  MenuItem* getSelectedItem() const { return selectedItem_; }
  // The topmost visible, enabled item whose picture is under `worldPoint`, else the topmost whose
  // touch area (Node::getTouchArea) holds it, or null.
  MenuItem* itemAt(const Vec2& worldPoint) const;

 public:
  // Public for createAndInit; use create().
  Menu() = default;
  ~Menu() override;

 protected:
 private:
  EventListenerTouchOneByOne* listener_ = nullptr;  // retained
  MenuItem* selectedItem_ = nullptr;                // a child while set
  bool enabled_ = true;
  bool tracking_ = false;
  static void appendItem(std::vector<MenuItem*>& list, MenuItem* item) { list.push_back(item); }
  static void appendItem(std::vector<MenuItem*>&, std::nullptr_t) {}
};

}  // namespace engine
