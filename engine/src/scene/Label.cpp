// Labels: the back end renders the text into a texture owned by the label; re-rendered on change.
#include "engine/Label.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "scene/Create.h"

namespace engine {

Label::Label() {
  anchor_ = Vec2(0.5f, 0.5f);
  cascadeOpacity_ = true;
}

Label::~Label() {
  if (texture_) texture_->release();
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   const Size& box, TextAlignH hAlign, TextAlignV vAlign) {
  auto* label = new Label();
  return finishCreate(label, label->initWithFont(text, fontName, fontSize, box, hAlign, vAlign));
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize, const Size& box,
                            TextAlignH hAlign, TextAlignV vAlign) {
  const std::string full = FileUtils::getInstance()->fullPathForFilename(fontFile);
  if (full.empty()) {
    logWarning("Label", "font file not found: %s", fontFile.c_str());
    return nullptr;
  }
  auto* label = new Label();
  return finishCreate(label, label->initWithFont(text, full, fontSize, box, hAlign, vAlign));
}

bool Label::initWithFont(const std::string& text, const std::string& font, float fontSize, const Size& box,
                         TextAlignH hAlign, TextAlignV vAlign) {
  if (fontSize <= 0) {
    logWarning("Label", "label refused: font size %f is not positive", static_cast<double>(fontSize));
    return false;
  }
  text_ = text;
  request_.font = font;
  request_.size = fontSize;
  request_.box = box;
  request_.alignH = hAlign;
  request_.alignV = vAlign;
  render();
  return true;
}

void Label::render() {
  if (texture_) {
    texture_->release();
    texture_ = nullptr;
  }
  RenderBackend* backend = Director::getInstance()->getRenderBackend();
  ImageInfo info;
  if (!text_.empty() && backend->renderText(request_, text_, &info)) {
    texture_ = new Texture2D(backend, info, "");
  } else if (!text_.empty()) {
    logWarning("Label", "text could not be rendered with font %s", request_.font.c_str());
  }
  if (request_.box.width > 0 && request_.box.height > 0) {
    setContentSize(request_.box);
  } else {
    setContentSize(texture_ ? texture_->getContentSize() : Size());
  }
}

void Label::setString(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  render();
}

void Label::setDimensions(float width, float height) {
  request_.box = Size(width, height);
  render();
}

void Label::setHorizontalAlignment(TextAlignH align) {
  request_.alignH = align;
  render();
}

void Label::setVerticalAlignment(TextAlignV align) {
  request_.alignV = align;
  render();
}

void Label::setTextColor(const Color4B& color) { setColor(Color3B(color.r, color.g, color.b)); }

void Label::draw(RenderBackend* renderer, const AffineTransform& transform, uint8_t displayedOpacity) {
  if (!texture_ || displayedOpacity == 0) return;
  const Size size = texture_->getContentSize();
  renderer->drawTexture(texture_->getHandle(), Rect(0, 0, size.width, size.height), size, transform,
                        Color4F(color_.r / 255.0f, color_.g / 255.0f, color_.b / 255.0f, displayedOpacity / 255.0f),
                        BlendMode::Alpha);
}

}  // namespace engine
