// A frame's draw calls, recorded instead of drawn, so the Director can tell whether a frame would
// look like the one on screen and skip drawing it. Texture calls go straight to the real back end.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/RenderBackend.h"

namespace engine {

class DrawList final : public RenderBackend {
 public:
  // `target` (not owned) loads and releases the textures and gets the replayed frame.
  void setTarget(RenderBackend* target) { target_ = target; }

  // Starts a new recording of a frame of `framePixels` cleared to `clearColor`; the previous one
  // is kept for the comparison.
  void begin(const Size& framePixels, const Color4F& clearColor);
  // True when the recording since begin() (its calls, window size or clear colour) differs from
  // the one before it.
  bool changed() const;
  // Draws the recording through the target as one frame.
  void replay(const Size& designSize, const Color4F& clearColor);

  const char* name() const override { return "draw list"; }
  bool loadTexture(const std::string& fullPath, ImageInfo* out) override;
  bool renderText(const TextRequest& request, const std::string& utf8, ImageInfo* out) override;
  void releaseTexture(TextureHandle handle) override;
  void beginFrame(const Size&, const Color4F&) override {}
  void drawTexture(TextureHandle texture, const Rect& sourcePixels, const Size& quadSize,
                   const AffineTransform& nodeToDesign, const Color4F& tint, BlendMode blend) override;
  void drawRect(const Size& size, const AffineTransform& nodeToDesign, const Color4F& color) override;
  void endFrame() override {}
  Size getWindowPixelSize() const override;

 private:
  struct Command {
    bool rect = false;  // drawRect (no texture)
    TextureHandle texture = 0;
    BlendMode blend = BlendMode::Alpha;
    Rect source;
    Size quad;
    AffineTransform transform;
    Color4F colour;
    bool operator==(const Command& o) const;
  };
  struct Frame {
    Size pixels;
    Color4F clearColor;
  };
  RenderBackend* target_ = nullptr;
  Frame currentFrame_;
  Frame previousFrame_;
  std::vector<Command> current_;  // capacity kept between frames: no allocation once warmed up
  std::vector<Command> previous_;
};

}  // namespace engine
