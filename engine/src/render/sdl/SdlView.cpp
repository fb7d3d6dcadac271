// The SDL window view: a back end wrapper owns window and renderer so textures die before the
// renderer and the renderer before the window, whatever order the View base is torn down in.
#include "engine/sdl/SdlView.h"

#include <SDL.h>

#include <algorithm>

#include "engine/Log.h"
#include "engine/sdl/SdlRenderBackend.h"

namespace engine {
namespace {

class WindowBackend final : public RenderBackend {
 public:
  WindowBackend(SDL_Window* window, SDL_Renderer* renderer, const SdlFit& fit)
      : window_(window), renderer_(renderer), inner_(createSdlRenderBackend(renderer, fit)) {}
  ~WindowBackend() override {
    inner_.reset();
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
  }
  const char* name() const override { return inner_->name(); }
  bool loadTexture(const std::string& fullPath, ImageInfo* out) override { return inner_->loadTexture(fullPath, out); }
  bool renderText(const TextRequest& request, const std::string& utf8, ImageInfo* out) override {
    return inner_->renderText(request, utf8, out);
  }
  void releaseTexture(TextureHandle handle) override { inner_->releaseTexture(handle); }
  void beginFrame(const Size& designSize, const Color4F& clearColor) override {
    inner_->beginFrame(designSize, clearColor);
  }
  void drawTexture(TextureHandle texture, const Rect& sourcePixels, const Size& quadSize,
                   const AffineTransform& nodeToDesign, const Color4F& tint, BlendMode blend) override {
    inner_->drawTexture(texture, sourcePixels, quadSize, nodeToDesign, tint, blend);
  }
  void drawRect(const Size& size, const AffineTransform& nodeToDesign, const Color4F& color) override {
    inner_->drawRect(size, nodeToDesign, color);
  }
  void endFrame() override { inner_->endFrame(); }
  Size getWindowPixelSize() const override { return inner_->getWindowPixelSize(); }

 private:
  SDL_Window* window_;
  SDL_Renderer* renderer_;
  std::unique_ptr<RenderBackend> inner_;
};

}  // namespace

SdlView::SdlView(const std::string& name, std::unique_ptr<RenderBackend> backend, SDL_Window* window)
    : View(name, std::move(backend)), window_(window) {}

SdlView* SdlView::open(const std::string& name, const SdlWindowSettings& settings, std::string* error) {
  const GLContextAttrs attrs = View::getGLContextAttrs();
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attrs.red);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attrs.green);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attrs.blue);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attrs.alpha);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attrs.depth);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attrs.stencil);
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");

  Uint32 flags = SDL_WINDOW_SHOWN;
  if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
  const int x = settings.placed ? settings.x : static_cast<int>(SDL_WINDOWPOS_CENTERED);
  const int y = settings.placed ? settings.y : static_cast<int>(SDL_WINDOWPOS_CENTERED);
  SDL_Window* window = SDL_CreateWindow(settings.title.c_str(), x, y, settings.width, settings.height, flags);
  if (!window) {
    *error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(window, 1, 1);
  SDL_Renderer* renderer =
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | (settings.vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    *error = std::string("cannot make a renderer: ") + SDL_GetError();
    SDL_DestroyWindow(window);
    return nullptr;
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) == 0) {
    log("render", "SDL renderer: %s%s", info.name,
        (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 ? ", vsync" : ", no vsync");
  }
  SdlView* view = new SdlView(name, std::make_unique<WindowBackend>(window, renderer, settings.fit), window);
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window, &w, &h);
  view->setFrameSize(static_cast<float>(w), static_cast<float>(h));
  return view;
}

void SdlView::installFactory(const SdlWindowSettings& settings) {
  View::setFactory([settings](const std::string& name) -> View* {
    std::string error;
    if (SdlView* view = SdlView::open(name, settings, &error)) return view;
    logError("render", "%s; drawing nothing", error.c_str());
    return new View(name, nullptr);
  });
}

void SdlView::setFullscreen(bool on) {
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    logWarning("render", "fullscreen switch failed: %s", SDL_GetError());
    return;
  }
  fullscreen_ = on;
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  windowResized(w, h);
}

bool SdlView::windowPlacement(int* x, int* y, int* width, int* height) const {
  if (window_ == nullptr || fullscreen_) return false;
  const Uint32 flags = SDL_GetWindowFlags(window_);
  if ((flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN)) != 0) return false;
  SDL_GetWindowPosition(window_, x, y);
  SDL_GetWindowSize(window_, width, height);
  return *width > 0 && *height > 0;
}

void SdlView::windowResized(int width, int height) {
  setFrameSize(static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1)));
}

}  // namespace engine
