// A View over an SDL window: the window, its SDL renderer and the SDL render back end, owned together
// and freed in the right order. The desktop program installs a factory that makes these views.
#pragma once

#include <string>

#include "engine/View.h"
#include "engine/sdl/SdlRenderBackend.h"

struct SDL_Window;

namespace engine {

struct SdlWindowSettings {
  int width = 1136;  // window pixels
  int height = 640;
  bool placed = false;  // x, y give the window's top-left corner; otherwise it is centred
  int x = 0, y = 0;     // desktop pixels
  bool resizable = true;
  std::string title = "Guzheng";
  bool vsync = true;  // presents wait for the display's refresh when the renderer can
  SdlFit fit;         // stretched to the window, or kept in shape with a border
};

class SdlView : public View {
 public:
  // Opens a window (SDL video must be initialised). Null, with `error` set, when SDL cannot make
  // the window or a renderer. The caller owns the one reference of the returned view.
  static SdlView* open(const std::string& name, const SdlWindowSettings& settings, std::string* error);

  // Makes View::create open SdlViews with these settings. When a window cannot be opened the
  // factory logs why and View::create gives a view over the null back end instead.
  static void installFactory(const SdlWindowSettings& settings);

  SDL_Window* getWindow() const { return window_; }  // owned by the view's back end
  void setFullscreen(bool on);
  bool isFullscreen() const { return fullscreen_; }
  // The window was resized: the frame size follows.
  void windowResized(int width, int height);
  // The window's size and top-left corner in desktop pixels. False while it is fullscreen,
  // maximised or minimised (no plain size to remember then).
  bool windowPlacement(int* x, int* y, int* width, int* height) const;

 private:
  SdlView(const std::string& name, std::unique_ptr<RenderBackend> backend, SDL_Window* window);
  SDL_Window* window_;
  bool fullscreen_ = false;
};

}  // namespace engine
