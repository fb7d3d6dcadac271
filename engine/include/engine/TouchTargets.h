// The touch targets on screen now, for the platform to measure: each enabled menu item of an
// enabled menu and each node marked as a touch target, with its touch area in world space.
#pragma once

#include <vector>

#include "engine/Node.h"

namespace engine {

struct TouchTarget {
  const Node* node;  // in `root`'s tree; valid until the tree changes
  Rect area;         // Node::getTouchArea
};

// The targets in `root`'s tree whose node and ancestors are all visible, in drawing order.
std::vector<TouchTarget> touchTargetsOf(const Node* root);

}  // namespace engine
