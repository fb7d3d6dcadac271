// A picture drawn as a quad; its content size is the picture's pixel size (one pixel = one unit).
// Anchor (0.5, 0.5); cascades opacity to its children.
#pragma once

#include <string>

#include "engine/Node.h"
#include "engine/TextureCache.h"

namespace engine {

class Sprite : public Node {
 public:
  // Null, with one log line naming the file, when the picture is missing or unreadable.
  static Sprite* create(const std::string& file);
  static Sprite* createWithTexture(Texture2D* texture);
  // A sprite without a picture (content size zero, draws nothing).
  static Sprite* create();

  bool init() override;
  virtual bool initWithFile(const std::string& file);
  virtual bool initWithTexture(Texture2D* texture);

  // Replaces the picture; the content size follows it. Returns false (logged) when it cannot load.
  bool setTexture(const std::string& file);
  void setTexture(Texture2D* texture);
  Texture2D* getTexture() const { return texture_; }
  void setBlendMode(BlendMode mode) { blend_ = mode; }
  BlendMode getBlendMode() const { return blend_; }

  void draw(RenderBackend* renderer, const AffineTransform& transform, uint8_t displayedOpacity) override;

 public:
  // Public for createAndInit; use create().
  Sprite();
  ~Sprite() override;

 protected:
 private:
  Texture2D* texture_ = nullptr;  // retained
  BlendMode blend_ = BlendMode::Alpha;
};

}  // namespace engine
