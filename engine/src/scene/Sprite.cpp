// Sprites: a texture from the cache drawn over the node's content rectangle.
#include "engine/Sprite.h"

#include "engine/Director.h"
#include "engine/Log.h"
#include "scene/Create.h"

namespace engine {

Sprite::Sprite() {
  anchor_ = Vec2(0.5f, 0.5f);
  cascadeOpacity_ = true;
}

Sprite::~Sprite() {
  if (texture_) texture_->release();
}

Sprite* Sprite::create(const std::string& file) {
  auto* sprite = new Sprite();
  return finishCreate(sprite, sprite->initWithFile(file));
}
Sprite* Sprite::createWithTexture(Texture2D* texture) {
  auto* sprite = new Sprite();
  return finishCreate(sprite, sprite->initWithTexture(texture));
}
Sprite* Sprite::create() { return createAndInit<Sprite>(); }

bool Sprite::init() { return true; }

bool Sprite::initWithFile(const std::string& file) {
  Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(file);
  if (!texture) return false;  // the cache logged the file
  setTexture(texture);
  return true;
}

bool Sprite::initWithTexture(Texture2D* texture) {
  if (!texture) {
    logWarning("Sprite", "sprite refused: the texture is null");
    return false;
  }
  setTexture(texture);
  return true;
}

bool Sprite::setTexture(const std::string& file) {
  Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(file);
  if (!texture) return false;
  setTexture(texture);
  return true;
}

void Sprite::setTexture(Texture2D* texture) {
  if (texture) texture->retain();
  if (texture_) texture_->release();
  texture_ = texture;
  setContentSize(texture ? texture->getContentSize() : Size());
}

void Sprite::draw(RenderBackend* renderer, const AffineTransform& transform, uint8_t displayedOpacity) {
  if (!texture_ || displayedOpacity == 0) return;
  const Rect source(0, 0, static_cast<float>(texture_->getPixelsWide()), static_cast<float>(texture_->getPixelsHigh()));
  renderer->drawTexture(texture_->getHandle(), source, contentSize_, transform,
                        Color4F(color_.r / 255.0f, color_.g / 255.0f, color_.b / 255.0f, displayedOpacity / 255.0f),
                        blend_);
}

}  // namespace engine
