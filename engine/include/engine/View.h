// The drawing surface: owns a render back end, knows the window size in pixels and the design
// resolution, and converts window pixels to design units (exact fit: x and y scaled apart; keep
// ratio: evenly, the design area widened or heightened to the window's shape).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Application.h"
#include "engine/Ref.h"
#include "engine/RenderBackend.h"
#include "engine/Types.h"

namespace engine {

enum class ResolutionPolicy {
  EXACT_FIT,  // the whole design area stretched to the window in both directions, no border
  SHOW_ALL,   // the design area scaled evenly to fit the window, centred; the rest is border
  // The design area scaled evenly and grown in one direction to the window's shape: at least the
  // design size, no border (a wide window gets a wider area, the design height kept).
  KEEP_RATIO,
};

// The window pixels (origin top-left) that the design area covers under `policy`; the whole
// window for EXACT_FIT. An empty size on either side gives the whole window.
Rect designAreaInWindow(const Size& design, const Size& window, ResolutionPolicy policy);
// The design area of KEEP_RATIO for `design` in `window`: `design` grown to the window's shape.
Size shapedDesignSize(const Size& design, const Size& window);

class View : public Ref {
 public:
  // Makes a view by the installed factory; the default factory gives a view over a NullRenderBackend.
  // Returned autoreleased (the Director retains the view it is given).
  static View* create(const std::string& name);
  // Factory for View::create (the desktop program installs one that opens a window).
  // It returns a view holding one reference for the caller. An empty function restores the default.
  using Factory = std::function<View*(const std::string& name)>;
  static void setFactory(Factory factory);

  static void setGLContextAttrs(const GLContextAttrs& attrs);
  static GLContextAttrs getGLContextAttrs();

  // Takes ownership of the back end (never null: a null pointer is replaced by a NullRenderBackend).
  View(const std::string& name, std::unique_ptr<RenderBackend> backend);
  ~View() override;

  const std::string& getViewName() const { return name_; }
  RenderBackend* getRenderBackend() const { return backend_.get(); }

  void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
  // The design area as laid out now: the size set, or under KEEP_RATIO that size grown to the
  // window's shape (it follows the window).
  Size getDesignResolutionSize() const;
  ResolutionPolicy getResolutionPolicy() const { return policy_; }
  // The visible area is the whole design area under exact fit and keep ratio.
  Size getVisibleSize() const { return getDesignResolutionSize(); }
  Vec2 getVisibleOrigin() const { return Vec2(); }

  // Window size in pixels. Until set, the back end's window size (the design size when that is zero).
  void setFrameSize(float width, float height);
  Size getFrameSize() const;
  // Window pixel (origin top-left, y down) to design units in view coordinates (still y down).
  Vec2 windowToDesign(const Vec2& windowPixel) const;
  // Design units in view coordinates to window pixels.
  Vec2 designToWindow(const Vec2& designPoint) const;

  // The smallest touch target, in window pixels on each side (a finger's width; 0: no minimum).
  // The platform sets it: the page 44 CSS px at the screen's pixel ratio.
  void setMinimumTouchPixels(float pixels) { minimumTouchPixels_ = pixels > 0 ? pixels : 0; }
  float getMinimumTouchPixels() const { return minimumTouchPixels_; }
  // That minimum in design units, each side apart (they differ under exact fit).
  Size getMinimumTouchSize() const;

  // False once the window was closed by the user (back ends with windows set it).
  virtual bool isOpen() const { return open_; }
  void setOpen(bool open) { open_ = open; }

 private:
  std::string name_;
  std::unique_ptr<RenderBackend> backend_;
  Size designSize_{1136, 640};
  ResolutionPolicy policy_ = ResolutionPolicy::EXACT_FIT;
  Size frameSize_;  // (0, 0) until setFrameSize
  float minimumTouchPixels_ = 0;
  bool open_ = true;
};

}  // namespace engine
