// Turns the browser's input (touches with their identifiers, mouse, keys by KeyboardEvent.code,
// wheel, canvas size, page visibility) into the same input commands the desktop serves.
#pragma once

#include <string>
#include <vector>

#include "engine/InputCommand.h"
#include "engine/View.h"

namespace web {

// One changed touch of a TouchEvent: its identifier and place in CSS pixels from the canvas's corner.
struct WebTouch {
  long identifier = 0;
  float x = 0, y = 0;
};

enum class TouchPhase { Start, Move, End, Cancel };
enum class MousePhase { Down, Move, Up };

// The engine key at a physical key's place (KeyboardEvent.code, as on a US keyboard); NONE for keys
// the app has no use for.
engine::KeyCode keyCodeForCode(const std::string& code);

class WebInputTranslator {
 public:
  // `view` converts canvas pixels to design units; borrowed, it must outlive the translator.
  explicit WebInputTranslator(const engine::View* view) : view_(view) {}

  // Canvas pixels per CSS pixel (the page's devicePixelRatio as the canvas was last sized).
  void setPixelRatio(float ratio) { pixelRatio_ = ratio > 0 ? ratio : 1.0f; }

  // The touches a TouchEvent changed (changedTouches); every finger keeps its own id until it lifts.
  void touches(TouchPhase phase, const std::vector<WebTouch>& changed, std::vector<engine::InputCommand>* out);
  // Mouse: the main button is one touch (id 0), as on the desktop.
  void mouse(MousePhase phase, int button, float x, float y, std::vector<engine::InputCommand>* out);
  void key(bool down, const std::string& code, bool repeat, bool shift, std::vector<engine::InputCommand>* out);
  // A wheel event's vertical delta in pixels (positive: down the page).
  void wheel(float deltaY, std::vector<engine::InputCommand>* out);
  // The canvas now has this many pixels.
  void resized(int width, int height, std::vector<engine::InputCommand>* out);
  // The page was hidden (another tab, the phone locked) or shown again.
  void visibility(bool hidden, std::vector<engine::InputCommand>* out);
  // The page lost the focus: pointers down are lifted where the page never hears of it.
  void blurred(std::vector<engine::InputCommand>* out);

 private:
  engine::Vec2 toDesign(float cssX, float cssY) const;

  const engine::View* view_;
  float pixelRatio_ = 1.0f;
  engine::TouchIds ids_;  // touch identifiers to touch ids
};

}  // namespace web
