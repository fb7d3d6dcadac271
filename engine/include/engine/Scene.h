// The root of a node tree the Director runs: as large as the design area, anchored bottom-left.
#pragma once

#include "engine/Node.h"

namespace engine {

class Scene : public Node {
 public:
  static Scene* create();
  bool init() override;

 public:
  // Public for createAndInit; use create().
  Scene() = default;
};

}  // namespace engine
