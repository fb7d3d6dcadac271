// The page's input handlers (emscripten's html5 callbacks on the canvas, the window and the
// document): each event is translated and dispatched at once; moves wait for the next frame.
#pragma once

#include <vector>

#include "WebInputTranslator.h"
#include "WebView.h"
#include "engine/InputCommand.h"

namespace web {

class WebInput {
 public:
  // Registers the handlers; `view` is borrowed and must outlive the input (both live as long as the page).
  WebInput(WebView* view, const char* canvasSelector);
  void flushMoves() { dispatch_.flushMoves(); }

  // Called by the handlers.
  WebInputTranslator& translator() { return translator_; }
  void dispatch();  // the commands gathered in commands()
  std::vector<engine::InputCommand>& commands() { return commands_; }
  void refit();  // the canvas's box or the pixel ratio may have changed

 private:
  WebView* view_;
  WebInputTranslator translator_;
  engine::InputCommandDispatch dispatch_;
  std::vector<engine::InputCommand> commands_;
};

}  // namespace web
