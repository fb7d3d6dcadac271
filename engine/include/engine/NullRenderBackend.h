// Headless render back end: textures know their pixel size (read from PNG / JPEG headers, nothing
// decoded), text sizes are estimated deterministically, nothing is drawn but draw calls are counted.
#pragma once

#include <string>
#include <unordered_map>

#include "engine/RenderBackend.h"

namespace engine {

class NullRenderBackend : public RenderBackend {
 public:
  NullRenderBackend() = default;
  const char* name() const override { return "null"; }

  bool loadTexture(const std::string& fullPath, ImageInfo* out) override;
  // Estimate: width = sum over characters of size x 0.6 (ASCII) or size x 1.0 (others, e.g. CJK)
  // for the longest line; height = lines x size x 1.2. A non-zero box is the size instead.
  bool renderText(const TextRequest& request, const std::string& utf8, ImageInfo* out) override;
  void releaseTexture(TextureHandle handle) override;

  void beginFrame(const Size& designSize, const Color4F& clearColor) override;
  void drawTexture(TextureHandle texture, const Rect& sourcePixels, const Size& quadSize,
                   const AffineTransform& nodeToDesign, const Color4F& tint, BlendMode blend) override;
  void drawRect(const Size& size, const AffineTransform& nodeToDesign, const Color4F& color) override;
  void endFrame() override;

  // The design size of the last frame, or the size set here (zero until either happens).
  Size getWindowPixelSize() const override { return windowSize_; }
  void setWindowPixelSize(const Size& size) { windowSize_ = size; }

  // Counters for tests: totals since construction or resetCounters(); lastFrame* for the last frame.
  struct Counters {
    int frames = 0;
    int textureDraws = 0;
    int rectDraws = 0;
    int lastFrameTextureDraws = 0;
    int lastFrameRectDraws = 0;
  };
  const Counters& counters() const { return counters_; }
  void resetCounters() { counters_ = Counters(); }
  // Textures loaded or rendered and not yet released.
  size_t liveTextureCount() const { return live_.size(); }

  // Pixel size from a PNG (IHDR) or JPEG (SOF marker) header in `bytes`; false when neither parses.
  static bool readImageSize(const unsigned char* bytes, size_t length, int* width, int* height);

 private:
  Size windowSize_;
  Counters counters_;
  int frameTextureDraws_ = 0;
  int frameRectDraws_ = 0;
  TextureHandle nextHandle_ = 1;
  std::unordered_map<TextureHandle, ImageInfo> live_;
};

}  // namespace engine
