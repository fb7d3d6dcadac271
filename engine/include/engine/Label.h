// Text drawn by the render back end, from a system font name or a TTF file, with an optional
// layout box and alignment. Content size: the box, or the text's size. Anchor (0.5, 0.5).
#pragma once

#include <string>

#include "engine/Node.h"
#include "engine/TextureCache.h"

namespace engine {

class Label : public Node {
 public:
  // A system font by name (resolved by the back end; unknown names fall back to a default font).
  static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                     const Size& box = Size(), TextAlignH hAlign = TextAlignH::Left,
                                     TextAlignV vAlign = TextAlignV::Top);
  // A TTF file found through FileUtils. Null, with a log line naming the file, when it is missing.
  static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                              const Size& box = Size(), TextAlignH hAlign = TextAlignH::Left,
                              TextAlignV vAlign = TextAlignV::Top);

  bool initWithFont(const std::string& text, const std::string& font, float fontSize, const Size& box,
                    TextAlignH hAlign, TextAlignV vAlign);

  // Re-renders the text; the content size follows.
  void setString(const std::string& text);
  const std::string& getString() const { return text_; }
  void setDimensions(float width, float height);
  Size getDimensions() const { return request_.box; }
  void setHorizontalAlignment(TextAlignH align);
  void setVerticalAlignment(TextAlignV align);
  TextAlignH getHorizontalAlignment() const { return request_.alignH; }
  TextAlignV getVerticalAlignment() const { return request_.alignV; }
  float getFontSize() const { return request_.size; }
  // The font as given to the back end (full path of a TTF file, or the system font name).
  const std::string& getFontName() const { return request_.font; }
  // Same as setColor: text is rendered white and tinted.
  void setTextColor(const Color4B& color);

  void draw(RenderBackend* renderer, const AffineTransform& transform, uint8_t displayedOpacity) override;

 public:
  // Public for createAndInit; use create().
  Label();
  ~Label() override;

 protected:
 private:
  std::string text_;
  TextRequest request_;
  Texture2D* texture_ = nullptr;  // owned (not in the cache)
  void render();
};

}  // namespace engine
