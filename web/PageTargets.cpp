// What the page's tests measure of the layout: every touch target on screen, in CSS pixels of the
// page (origin top-left), with what it shows; and the design area's size. Read through ccall.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "JsonText.h"
#include "engine/Director.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "engine/TouchTargets.h"
#include "engine/View.h"

using web::jsonText;

namespace {

// The picture a target shows (its first sprite's texture), for naming it in a test's message.
std::string pictureOf(const engine::Node* node) {
  if (const auto* sprite = dynamic_cast<const engine::Sprite*>(node)) {
    if (sprite->getTexture() != nullptr) return sprite->getTexture()->getPath();
  }
  for (const engine::Node* child : node->getChildren()) {
    const std::string found = pictureOf(child);
    if (!found.empty()) return found;
  }
  return {};
}

}  // namespace

// [{"x", "y", "width", "height", "picture", "whole"}...] of the running scene's targets, CSS pixels;
// "whole": the target's own picture lies wholly on the screen (not scrolled partly off it).
extern "C" EMSCRIPTEN_KEEPALIVE const char* gz_web_touch_targets() {
  static std::string json;
  engine::Director* director = engine::Director::getInstance();
  const engine::View* view = director->getOpenGLView();
  json = "[";
  if (view != nullptr && director->getRunningScene() != nullptr) {
    const double ratio = emscripten_get_device_pixel_ratio();
    const float winHeight = director->getWinSize().height;
    for (const engine::TouchTarget& target : engine::touchTargetsOf(director->getRunningScene())) {
      // World y is up from the bottom; the page's is down from the top.
      const engine::Vec2 a =
          view->designToWindow(engine::Vec2(target.area.getMinX(), winHeight - target.area.getMaxY()));
      const engine::Vec2 b =
          view->designToWindow(engine::Vec2(target.area.getMaxX(), winHeight - target.area.getMinY()));
      char box[160];
      std::snprintf(box, sizeof box, "{\"x\":%.2f,\"y\":%.2f,\"width\":%.2f,\"height\":%.2f,\"picture\":", a.x / ratio,
                    a.y / ratio, (b.x - a.x) / ratio, (b.y - a.y) / ratio);
      const engine::Size win = director->getWinSize();
      engine::Rect own = target.area;
      if (const engine::Node* parent = target.node->getParent()) {
        const engine::Rect box = target.node->getBoundingBox();
        const engine::Vec2 at = parent->convertToWorldSpace(box.origin);
        own = engine::Rect(at.x, at.y, box.size.width, box.size.height);
      }
      const bool whole = own.getMinX() >= -0.5f && own.getMinY() >= -0.5f && own.getMaxX() <= win.width + 0.5f &&
                         own.getMaxY() <= win.height + 0.5f;
      if (json.size() > 1) json += ",";
      json += box + jsonText(pictureOf(target.node)) + ",\"whole\":" + (whole ? "true" : "false") + "}";
    }
  }
  json += "]";
  return json.c_str();
}

// The design area's width now: 1136 stretched, more on a wide screen laid out for its shape.
extern "C" EMSCRIPTEN_KEEPALIVE double gz_web_design_width() {
  return engine::Director::getInstance()->getWinSize().width;
}
