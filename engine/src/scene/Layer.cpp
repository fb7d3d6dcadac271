// Scene, Layer and LayerColor: window-sized nodes positioned by their bottom-left corner.
#include "engine/Layer.h"

#include "engine/Director.h"
#include "engine/Scene.h"
#include "scene/Create.h"

namespace engine {
namespace {

void makeWindowSized(Node* node) {
  node->setIgnoreAnchorPointForPosition(true);
  node->setAnchorPoint(Vec2(0.5f, 0.5f));
  node->setContentSize(Director::getInstance()->getWinSize());
}

}  // namespace

Scene* Scene::create() { return createAndInit<Scene>(); }

bool Scene::init() {
  makeWindowSized(this);
  return true;
}

Layer* Layer::create() { return createAndInit<Layer>(); }

bool Layer::init() {
  makeWindowSized(this);
  return true;
}

LayerColor* LayerColor::create(const Color4B& color) {
  auto* layer = new LayerColor();
  return finishCreate(layer, layer->initWithColor(color));
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
  auto* layer = new LayerColor();
  return finishCreate(layer, layer->initWithColor(color, width, height));
}

bool LayerColor::init() { return initWithColor(Color4B(0, 0, 0, 0)); }

bool LayerColor::initWithColor(const Color4B& color) {
  const Size win = Director::getInstance()->getWinSize();
  return initWithColor(color, win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
  if (!Layer::init()) return false;
  setContentSize(Size(width, height));
  color_ = Color3B(color.r, color.g, color.b);
  opacity_ = color.a;
  return true;
}

void LayerColor::draw(RenderBackend* renderer, const AffineTransform& transform, uint8_t displayedOpacity) {
  if (displayedOpacity == 0) return;
  renderer->drawRect(contentSize_, transform,
                     Color4F(color_.r / 255.0f, color_.g / 255.0f, color_.b / 255.0f, displayedOpacity / 255.0f));
}

}  // namespace engine
