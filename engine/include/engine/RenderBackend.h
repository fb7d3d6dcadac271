// The drawing interface the scene graph talks to. Implementations: the null back end (headless:
// sizes are exact, nothing is drawn) and the SDL2 back end (desktop window).
// Textures are owned by the back end and named by handles; the TextureCache owns the handles.
#pragma once

#include <string>

#include "engine/Types.h"

namespace engine {

using TextureHandle = uint64_t;  // 0 means none

struct ImageInfo {
  TextureHandle handle = 0;
  int width = 0;   // pixels
  int height = 0;  // pixels
};

enum class BlendMode { Alpha, Additive };
enum class TextAlignH { Left, Center, Right };
enum class TextAlignV { Top, Center, Bottom };

struct TextRequest {
  std::string font;  // full path of a TTF/TTC file, or a system font name resolved by the back end
  float size = 12;   // points, one point = one design unit
  Size box;          // (0, 0): as large as the text; otherwise the text is laid out inside this box
  TextAlignH alignH = TextAlignH::Left;
  TextAlignV alignV = TextAlignV::Top;
};

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual const char* name() const = 0;

  // Picture file (full path; PNG or JPEG). False when it cannot be read or decoded.
  virtual bool loadTexture(const std::string& fullPath, ImageInfo* out) = 0;
  // White text on transparent ground (nodes tint it). False when no font can be had.
  virtual bool renderText(const TextRequest& request, const std::string& utf8, ImageInfo* out) = 0;
  virtual void releaseTexture(TextureHandle handle) = 0;

  // One frame. The design area (designSize) is stretched to the whole window (exact fit).
  virtual void beginFrame(const Size& designSize, const Color4F& clearColor) = 0;
  // Draws `sourcePixels` of a texture as the quad (0,0)-(quadSize) of node space, mapped to
  // design space (origin bottom-left, y up) by `nodeToDesign`; `tint.a` is the final opacity.
  virtual void drawTexture(TextureHandle texture, const Rect& sourcePixels, const Size& quadSize,
                           const AffineTransform& nodeToDesign, const Color4F& tint, BlendMode blend) = 0;
  virtual void drawRect(const Size& size, const AffineTransform& nodeToDesign, const Color4F& color) = 0;
  virtual void endFrame() = 0;

  // Window size in pixels; the null back end answers the design size it was given.
  virtual Size getWindowPixelSize() const = 0;
};

}  // namespace engine
