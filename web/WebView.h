// The page's canvas as the engine's view: a WebGL context on "#canvas" with the WebGL back end, the
// canvas's drawing buffer kept at its CSS size times the screen's pixel ratio.
#pragma once

#include "engine/InputCommand.h"
#include "engine/View.h"

namespace web {

class WebView : public engine::View, public engine::InputWindow {
 public:
  // Null when the page gives no WebGL context (the caller logs and stops). One reference for the caller.
  static WebView* open(const char* canvasSelector);

  // Sizes the drawing buffer to the canvas's CSS size at the current pixel ratio; returns that ratio.
  float fitCanvas();

  void toggleFullscreen() override;
  void resized(int width, int height) override;
  void close() override {}  // a page is closed by the browser, never by the app

 private:
  WebView(std::unique_ptr<engine::RenderBackend> backend, const char* selector);
  const char* selector_;
};

}  // namespace web
