// Layer: a full-screen node for grouping and input (no drawing of its own).
// LayerColor: a layer filled with one colour; its colour's alpha is its opacity.
#pragma once

#include "engine/Node.h"

namespace engine {

class Layer : public Node {
 public:
  static Layer* create();
  // The design area's size, positioned by its bottom-left corner.
  bool init() override;

 public:
  // Public for createAndInit; use create().
  Layer() = default;
};

class LayerColor : public Layer {
 public:
  // A window-sized layer, or one of width x height.
  static LayerColor* create(const Color4B& color);
  static LayerColor* create(const Color4B& color, float width, float height);
  bool init() override;
  virtual bool initWithColor(const Color4B& color);
  virtual bool initWithColor(const Color4B& color, float width, float height);

  void draw(RenderBackend* renderer, const AffineTransform& transform, uint8_t displayedOpacity) override;

 public:
  // Public for createAndInit; use create().
  LayerColor() = default;
};

}  // namespace engine
