// The canvas view: context creation (no alpha, no antialiasing: the board is opaque and drawn in
// quads), drawing-buffer sizing from the CSS box and devicePixelRatio, full screen by request.
#include "WebView.h"

#include <emscripten/html5.h>

#include <cmath>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/web/WebGlRenderBackend.h"

namespace web {
namespace {
constexpr double kMinimumTouchCssPixels = 44;
}  // namespace

WebView::WebView(std::unique_ptr<engine::RenderBackend> backend, const char* selector)
    : engine::View("My Game", std::move(backend)), selector_(selector) {}

WebView* WebView::open(const char* canvasSelector) {
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.alpha = EM_FALSE;
  attrs.depth = EM_FALSE;
  attrs.stencil = EM_FALSE;
  attrs.antialias = EM_FALSE;
  attrs.premultipliedAlpha = EM_FALSE;
  attrs.majorVersion = 1;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(canvasSelector, &attrs);
  if (context <= 0) {
    engine::logError("web", "no WebGL context on %s (error %d)", canvasSelector, static_cast<int>(context));
    return nullptr;
  }
  emscripten_webgl_make_context_current(context);
  WebView* view = new WebView(engine::createWebGlRenderBackend(), canvasSelector);
  view->fitCanvas();
  return view;
}

float WebView::fitCanvas() {
  double cssWidth = 0, cssHeight = 0;
  emscripten_get_element_css_size(selector_, &cssWidth, &cssHeight);
  const double ratio = emscripten_get_device_pixel_ratio();
  const int width = std::max(1, static_cast<int>(std::lround(cssWidth * ratio)));
  const int height = std::max(1, static_cast<int>(std::lround(cssHeight * ratio)));
  int oldWidth = 0, oldHeight = 0;
  emscripten_get_canvas_element_size(selector_, &oldWidth, &oldHeight);
  if (width != oldWidth || height != oldHeight) emscripten_set_canvas_element_size(selector_, width, height);
  setFrameSize(static_cast<float>(width), static_cast<float>(height));
  // A finger's touch target: 44 CSS px on each side at this screen's density.
  setMinimumTouchPixels(static_cast<float>(kMinimumTouchCssPixels * ratio));
  return static_cast<float>(ratio);
}

void WebView::toggleFullscreen() {
  EmscriptenFullscreenChangeEvent status;
  if (emscripten_get_fullscreen_status(&status) == EMSCRIPTEN_RESULT_SUCCESS && status.isFullscreen) {
    emscripten_exit_fullscreen();
  } else {
    emscripten_request_fullscreen("#stage", EM_TRUE);
  }
}

void WebView::resized(int width, int height) {
  setFrameSize(static_cast<float>(width), static_cast<float>(height));
  engine::Director::getInstance()->requestRedraw();
}

}  // namespace web
