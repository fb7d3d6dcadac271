// html5.h callbacks to the translator. Touch handlers take the event (no page scrolling, no mouse
// events made up from touches); the time a handler starts is kept for latency measurement.
#include "WebInput.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <string>

namespace web {
namespace {

double gLastHandlerStart = 0;  // ms, emscripten_get_now() when the latest touch handler began

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* user) {
  gLastHandlerStart = emscripten_get_now();
  WebInput* input = static_cast<WebInput*>(user);
  TouchPhase phase = TouchPhase::Start;
  if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) phase = TouchPhase::Move;
  if (type == EMSCRIPTEN_EVENT_TOUCHEND) phase = TouchPhase::End;
  if (type == EMSCRIPTEN_EVENT_TOUCHCANCEL) phase = TouchPhase::Cancel;
  std::vector<WebTouch> changed;
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (t.isChanged) changed.push_back({t.identifier, static_cast<float>(t.targetX), static_cast<float>(t.targetY)});
  }
  input->translator().touches(phase, changed, &input->commands());
  input->dispatch();
  return EM_TRUE;
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* user) {
  WebInput* input = static_cast<WebInput*>(user);
  MousePhase phase = MousePhase::Move;
  if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) phase = MousePhase::Down;
  if (type == EMSCRIPTEN_EVENT_MOUSEUP) phase = MousePhase::Up;
  input->translator().mouse(phase, e->button, static_cast<float>(e->targetX), static_cast<float>(e->targetY),
                            &input->commands());
  input->dispatch();
  return EM_FALSE;
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
  WebInput* input = static_cast<WebInput*>(user);
  const std::string code = e->code;
  input->translator().key(type == EMSCRIPTEN_EVENT_KEYDOWN, code, e->repeat, e->shiftKey, &input->commands());
  const bool used = !input->commands().empty();
  input->dispatch();
  return used ? EM_TRUE : EM_FALSE;  // keys the app has no use for keep their browser meaning
}

EM_BOOL onWheel(int, const EmscriptenWheelEvent* e, void* user) {
  WebInput* input = static_cast<WebInput*>(user);
  double dy = e->deltaY;
  if (e->deltaMode == DOM_DELTA_LINE) dy *= 33.0;  // one line as browsers scroll it, about a third of a notch
  if (e->deltaMode == DOM_DELTA_PAGE) dy *= 100.0;
  input->translator().wheel(static_cast<float>(dy), &input->commands());
  input->dispatch();
  return EM_TRUE;
}

EM_BOOL onResize(int, const EmscriptenUiEvent*, void* user) {
  static_cast<WebInput*>(user)->refit();
  return EM_FALSE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
  WebInput* input = static_cast<WebInput*>(user);
  input->translator().visibility(e->hidden, &input->commands());
  input->dispatch();
  return EM_FALSE;
}

EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void* user) {
  WebInput* input = static_cast<WebInput*>(user);
  input->translator().blurred(&input->commands());
  input->dispatch();
  return EM_FALSE;
}

}  // namespace

WebInput::WebInput(WebView* view, const char* canvas) : view_(view), translator_(view), dispatch_(view) {
  translator_.setPixelRatio(static_cast<float>(emscripten_get_device_pixel_ratio()));
  emscripten_set_touchstart_callback(canvas, this, EM_TRUE, onTouch);
  emscripten_set_touchmove_callback(canvas, this, EM_TRUE, onTouch);
  emscripten_set_touchend_callback(canvas, this, EM_TRUE, onTouch);
  emscripten_set_touchcancel_callback(canvas, this, EM_TRUE, onTouch);
  emscripten_set_mousedown_callback(canvas, this, EM_TRUE, onMouse);
  emscripten_set_mousemove_callback(canvas, this, EM_TRUE, onMouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, onMouse);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKey);
  emscripten_set_wheel_callback(canvas, this, EM_TRUE, onWheel);
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, onResize);
  emscripten_set_visibilitychange_callback(this, EM_FALSE, onVisibility);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, onBlur);
}

void WebInput::dispatch() {
  dispatch_.apply(commands_);
  commands_.clear();
}

void WebInput::refit() {
  const float ratio = view_->fitCanvas();
  translator_.setPixelRatio(ratio);
  const engine::Size frame = view_->getFrameSize();
  translator_.resized(static_cast<int>(frame.width), static_cast<int>(frame.height), &commands_);
  dispatch();
}

}  // namespace web

// When the latest touch handler began (ms, the page's clock), for latency measurement.
extern "C" EMSCRIPTEN_KEEPALIVE double gz_last_touch_handler_start() { return web::gLastHandlerStart; }
