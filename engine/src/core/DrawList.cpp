// Draw-call recording and comparison: exact equality of every call, so any change of a node's
// position, colour, texture or order (or an added or removed node) counts as a change.
#include "core/DrawList.h"

namespace engine {

bool DrawList::Command::operator==(const Command& o) const {
  return rect == o.rect && texture == o.texture && blend == o.blend && source == o.source && quad == o.quad &&
         transform == o.transform && colour == o.colour;
}

void DrawList::begin(const Size& framePixels, const Color4F& clearColor) {
  previous_.swap(current_);
  current_.clear();
  previousFrame_ = currentFrame_;
  currentFrame_ = Frame{framePixels, clearColor};
}

bool DrawList::changed() const {
  return current_ != previous_ || !(currentFrame_.pixels == previousFrame_.pixels) ||
         !(currentFrame_.clearColor == previousFrame_.clearColor);
}

void DrawList::replay(const Size& designSize, const Color4F& clearColor) {
  if (target_ == nullptr) return;
  target_->beginFrame(designSize, clearColor);
  for (const Command& c : current_) {
    if (c.rect) {
      target_->drawRect(c.quad, c.transform, c.colour);
    } else {
      target_->drawTexture(c.texture, c.source, c.quad, c.transform, c.colour, c.blend);
    }
  }
  target_->endFrame();
}

bool DrawList::loadTexture(const std::string& fullPath, ImageInfo* out) {
  return target_ != nullptr && target_->loadTexture(fullPath, out);
}

bool DrawList::renderText(const TextRequest& request, const std::string& utf8, ImageInfo* out) {
  return target_ != nullptr && target_->renderText(request, utf8, out);
}

void DrawList::releaseTexture(TextureHandle handle) {
  if (target_ != nullptr) target_->releaseTexture(handle);
}

void DrawList::drawTexture(TextureHandle texture, const Rect& sourcePixels, const Size& quadSize,
                           const AffineTransform& nodeToDesign, const Color4F& tint, BlendMode blend) {
  current_.push_back(Command{false, texture, blend, sourcePixels, quadSize, nodeToDesign, tint});
}

void DrawList::drawRect(const Size& size, const AffineTransform& nodeToDesign, const Color4F& color) {
  current_.push_back(Command{true, 0, BlendMode::Alpha, Rect(), size, nodeToDesign, color});
}

Size DrawList::getWindowPixelSize() const { return target_ != nullptr ? target_->getWindowPixelSize() : Size(); }

}  // namespace engine
