// The view: back end ownership, design resolution, window-to-design conversion, the factory.
#include "engine/View.h"

#include <algorithm>

#include "engine/NullRenderBackend.h"

namespace engine {
namespace {

View::Factory& factory() {
  static View::Factory f;
  return f;
}

GLContextAttrs& contextAttrs() {
  static GLContextAttrs attrs;
  return attrs;
}

}  // namespace

Rect designAreaInWindow(const Size& design, const Size& window, ResolutionPolicy policy) {
  if (policy == ResolutionPolicy::EXACT_FIT || design.width <= 0 || design.height <= 0 || window.width <= 0 ||
      window.height <= 0)
    return Rect(0, 0, window.width, window.height);
  const float scale = std::min(window.width / design.width, window.height / design.height);
  const float width = design.width * scale;
  const float height = design.height * scale;
  return Rect((window.width - width) / 2, (window.height - height) / 2, width, height);
}

Size shapedDesignSize(const Size& design, const Size& window) {
  if (design.width <= 0 || design.height <= 0 || window.width <= 0 || window.height <= 0) return design;
  const float scale = std::min(window.width / design.width, window.height / design.height);
  return Size(window.width / scale, window.height / scale);
}

View* View::create(const std::string& name) {
  View* view = factory() ? factory()(name) : new View(name, std::make_unique<NullRenderBackend>());
  if (view) view->autorelease();
  return view;
}

void View::setFactory(Factory f) { factory() = std::move(f); }

void View::setGLContextAttrs(const GLContextAttrs& attrs) { contextAttrs() = attrs; }
GLContextAttrs View::getGLContextAttrs() { return contextAttrs(); }

View::View(const std::string& name, std::unique_ptr<RenderBackend> backend)
    : name_(name), backend_(backend ? std::move(backend) : std::make_unique<NullRenderBackend>()) {}

View::~View() = default;

void View::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
  if (width <= 0 || height <= 0) return;
  designSize_ = Size(width, height);
  policy_ = policy;
}

Size View::getDesignResolutionSize() const {
  if (policy_ != ResolutionPolicy::KEEP_RATIO) return designSize_;
  return shapedDesignSize(designSize_, getFrameSize());
}

void View::setFrameSize(float width, float height) { frameSize_ = Size(width, height); }

Size View::getMinimumTouchSize() const {
  const Size frame = getFrameSize();
  const Size design = getDesignResolutionSize();
  if (frame.width <= 0 || frame.height <= 0) return Size();
  return Size(minimumTouchPixels_ * design.width / frame.width, minimumTouchPixels_ * design.height / frame.height);
}

Size View::getFrameSize() const {
  if (frameSize_.width > 0 && frameSize_.height > 0) return frameSize_;
  const Size backendSize = backend_->getWindowPixelSize();
  if (backendSize.width > 0 && backendSize.height > 0) return backendSize;
  return designSize_;
}

Vec2 View::windowToDesign(const Vec2& windowPixel) const {
  const Size frame = getFrameSize();
  const Size design = getDesignResolutionSize();
  return Vec2(windowPixel.x * design.width / frame.width, windowPixel.y * design.height / frame.height);
}

Vec2 View::designToWindow(const Vec2& designPoint) const {
  const Size frame = getFrameSize();
  const Size design = getDesignResolutionSize();
  return Vec2(designPoint.x * frame.width / design.width, designPoint.y * frame.height / design.height);
}

}  // namespace engine
