// Walks a node tree for the touch targets a finger can reach now.
#include "engine/TouchTargets.h"

#include "engine/Menu.h"
#include "engine/MenuItem.h"

namespace engine {
namespace {

void collect(const Node* node, bool inDisabledMenu, std::vector<TouchTarget>& out) {
  if (!node->isVisible()) return;
  const auto* menu = dynamic_cast<const Menu*>(node);
  if (menu != nullptr) inDisabledMenu = !menu->isEnabled();
  const auto* item = dynamic_cast<const MenuItem*>(node);
  if (item != nullptr ? item->isEnabled() && !inDisabledMenu : node->isTouchTarget())
    out.push_back({node, node->getTouchArea()});
  if (item != nullptr) return;  // what an item holds (its pictures, a toggle's states) is the item
  node->sortAllChildren();
  for (const Node* child : node->getChildren()) collect(child, inDisabledMenu, out);
}

}  // namespace

std::vector<TouchTarget> touchTargetsOf(const Node* root) {
  std::vector<TouchTarget> out;
  if (root != nullptr) collect(root, false, out);
  return out;
}

}  // namespace engine
