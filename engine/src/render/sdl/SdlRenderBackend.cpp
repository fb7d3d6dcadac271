// SDL2 render back end: textures in a handle table, text rendered white into textures, and every
// quad drawn as two textured triangles mapped from design space (y up) to window pixels (y down).
#include "engine/sdl/SdlRenderBackend.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>

#include "engine/Log.h"
#include "engine/View.h"
#include "engine/sdl/FontResolver.h"
#include "render/TextLayout.h"

namespace engine {
namespace {

struct TextureEntry {
  SDL_Texture* texture = nullptr;
  int width = 0;
  int height = 0;
};

Uint8 toByte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// A JPEG cut short still decodes: the decoder fills what is missing with grey and says nothing. Its
// last bytes tell: a whole JPEG ends with the end-of-image marker (FF D9), perhaps with a few bytes
// of padding after it.
bool isTruncatedJpeg(const std::string& path) {
  SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
  if (!rw) return false;
  unsigned char head[2] = {};
  unsigned char tail[32] = {};
  size_t tailSize = 0;
  const Sint64 size = SDL_RWsize(rw);
  const bool jpeg = SDL_RWread(rw, head, 1, 2) == 2 && head[0] == 0xFF && head[1] == 0xD8;
  if (jpeg && size > 0) {
    const Sint64 start = std::max<Sint64>(0, size - static_cast<Sint64>(sizeof tail));
    if (SDL_RWseek(rw, start, RW_SEEK_SET) == start) tailSize = SDL_RWread(rw, tail, 1, sizeof tail);
  }
  SDL_RWclose(rw);
  if (!jpeg) return false;
  for (size_t i = 0; i + 1 < tailSize; ++i) {
    if (tail[i] == 0xFF && tail[i + 1] == 0xD9) return false;
  }
  return true;
}

bool fileExists(const std::string& path) {
  SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
  if (!rw) return false;
  SDL_RWclose(rw);
  return true;
}

class SdlRenderBackend final : public RenderBackend {
 public:
  SdlRenderBackend(SDL_Renderer* renderer, const SdlFit& fit) : renderer_(renderer), fit_(fit) {
    if (TTF_Init() != 0) logError("render", "SDL_ttf could not start: %s", TTF_GetError());
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  }

  ~SdlRenderBackend() override {
    for (auto& entry : textures_) SDL_DestroyTexture(entry.second.texture);
    for (auto& entry : fonts_) {
      if (entry.second) TTF_CloseFont(entry.second);
    }
    TTF_Quit();
  }

  const char* name() const override { return "sdl"; }

  bool loadTexture(const std::string& fullPath, ImageInfo* out) override {
    SDL_Surface* surface = IMG_Load(fullPath.c_str());
    if (!surface) {
      logWarning("render", "cannot read picture \"%s\": %s", fullPath.c_str(), IMG_GetError());
      return false;
    }
    if (isTruncatedJpeg(fullPath)) {
      logWarning("render",
                 "picture \"%s\" is truncated (it ends before its end-of-image marker); "
                 "its missing part shows grey",
                 fullPath.c_str());
    }
    const bool ok = addTexture(surface, surface->w, surface->h, out);
    SDL_FreeSurface(surface);
    if (!ok) logWarning("render", "cannot make a texture of \"%s\": %s", fullPath.c_str(), SDL_GetError());
    return ok;
  }

  bool renderText(const TextRequest& request, const std::string& utf8, ImageInfo* out) override {
    const int points = std::max(1, static_cast<int>(std::lround(request.size)));
    TTF_Font* font = fontFor(request.font, points, utf8);
    if (!font) return false;
    const float boxWidth = std::max(0.0f, request.box.width);
    const float boxHeight = std::max(0.0f, request.box.height);
    auto measure = [font](const std::string& s) {
      int w = 0;
      int h = 0;
      if (!s.empty()) TTF_SizeUTF8(font, s.c_str(), &w, &h);
      return static_cast<float>(w);
    };
    const std::vector<std::string> lines = breakLines(utf8, boxWidth, measure);
    const int lineSkip = std::max(TTF_FontLineSkip(font), TTF_FontHeight(font));
    int textWidth = 0;
    for (const std::string& line : lines) textWidth = std::max(textWidth, static_cast<int>(measure(line)));
    const int textHeight = lineSkip * static_cast<int>(lines.size());
    const int width = boxWidth > 0 ? static_cast<int>(std::ceil(boxWidth)) : textWidth;
    const int height = boxHeight > 0 ? static_cast<int>(std::ceil(boxHeight)) : textHeight;

    // SDL cannot make an empty texture; an empty text keeps its logical size over one clear pixel.
    SDL_Surface* canvas =
        SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 1), std::max(height, 1), 32, SDL_PIXELFORMAT_ARGB8888);
    if (!canvas) {
      logWarning("render", "cannot make a text surface: %s", SDL_GetError());
      return false;
    }
    SDL_FillRect(canvas, nullptr, SDL_MapRGBA(canvas->format, 255, 255, 255, 0));
    int y = 0;
    if (request.alignV == TextAlignV::Center) y = (height - textHeight) / 2;
    if (request.alignV == TextAlignV::Bottom) y = height - textHeight;
    for (const std::string& line : lines) {
      if (!line.empty()) blitLine(font, line, canvas, y, width, request.alignH);
      y += lineSkip;
    }
    const bool ok = addTexture(canvas, width, height, out);
    SDL_FreeSurface(canvas);
    return ok;
  }

  void releaseTexture(TextureHandle handle) override {
    auto it = textures_.find(handle);
    if (it == textures_.end()) return;
    SDL_DestroyTexture(it->second.texture);
    textures_.erase(it);
  }

  void beginFrame(const Size& designSize, const Color4F& clearColor) override {
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    const Size window(static_cast<float>(w), static_cast<float>(h));
    const Rect area = designAreaInWindow(designSize, window,
                                         fit_.keepAspect ? ResolutionPolicy::SHOW_ALL : ResolutionPolicy::EXACT_FIT);
    outputWidth_ = area.size.width;
    outputHeight_ = area.size.height;
    designSize_ = designSize;
    scaleX_ = designSize.width > 0 ? outputWidth_ / designSize.width : 1.0f;
    scaleY_ = designSize.height > 0 ? outputHeight_ / designSize.height : 1.0f;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_RenderSetViewport(renderer_, nullptr);
    if (fit_.keepAspect) {
      // The border first over the whole window, then the design area gets its own viewport.
      SDL_SetRenderDrawColor(renderer_, toByte(fit_.border.r), toByte(fit_.border.g), toByte(fit_.border.b), 255);
      SDL_RenderClear(renderer_);
      const SDL_Rect viewport = {
          static_cast<int>(std::lround(area.origin.x)), static_cast<int>(std::lround(area.origin.y)),
          static_cast<int>(std::lround(area.size.width)), static_cast<int>(std::lround(area.size.height))};
      SDL_RenderSetViewport(renderer_, &viewport);
    }
    SDL_SetRenderDrawColor(renderer_, toByte(clearColor.r), toByte(clearColor.g), toByte(clearColor.b),
                           toByte(clearColor.a));
    if (fit_.keepAspect) {
      SDL_RenderFillRect(renderer_, nullptr);  // the viewport only (a clear would take the border too)
    } else {
      SDL_RenderClear(renderer_);
    }
  }

  void drawTexture(TextureHandle texture, const Rect& sourcePixels, const Size& quadSize,
                   const AffineTransform& nodeToDesign, const Color4F& tint, BlendMode blend) override {
    auto it = textures_.find(texture);
    if (it == textures_.end() || tint.a <= 0.0f) return;
    const TextureEntry& entry = it->second;
    SDL_SetTextureBlendMode(entry.texture, blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    if (nodeToDesign.b == 0 && nodeToDesign.c == 0) {
      // Axis-aligned (scaled, maybe mirrored): a plain copy, much faster than triangles in software.
      drawAxisAligned(entry, sourcePixels, quadSize, nodeToDesign, tint);
      return;
    }
    SDL_Vertex v[5];
    if (!placeQuad(quadSize, nodeToDesign, tint, v)) return;
    const float u0 = sourcePixels.getMinX() / static_cast<float>(entry.width);
    const float u1 = sourcePixels.getMaxX() / static_cast<float>(entry.width);
    const float vTop = sourcePixels.getMinY() / static_cast<float>(entry.height);
    const float vBottom = sourcePixels.getMaxY() / static_cast<float>(entry.height);
    v[0].tex_coord = {u0, vBottom};
    v[1].tex_coord = {u1, vBottom};
    v[2].tex_coord = {u1, vTop};
    v[3].tex_coord = {u0, vTop};
    // A fan of four triangles about the centre: SDL's software renderer turns a two-triangle
    // quad that lands axis-aligned (a quarter turn) into a plain copy and loses the turn.
    v[4] = v[0];
    v[4].position = {(v[0].position.x + v[2].position.x) / 2, (v[0].position.y + v[2].position.y) / 2};
    v[4].tex_coord = {(u0 + u1) / 2, (vTop + vBottom) / 2};
    SDL_SetTextureColorMod(entry.texture, 255, 255, 255);  // the vertex colours carry the tint
    SDL_SetTextureAlphaMod(entry.texture, 255);
    static const int kIndices[12] = {4, 0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0};
    SDL_RenderGeometry(renderer_, entry.texture, v, 5, kIndices, 12);
  }

  void drawRect(const Size& size, const AffineTransform& nodeToDesign, const Color4F& color) override {
    if (color.a <= 0.0f) return;
    SDL_Vertex v[4];
    if (!placeQuad(size, nodeToDesign, color, v)) return;
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer_, nullptr, v, 4, kIndices, 6);
  }

  void endFrame() override { SDL_RenderPresent(renderer_); }

  Size getWindowPixelSize() const override {
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return Size(static_cast<float>(w), static_cast<float>(h));
  }

 private:
  // Corners (0,0) (w,0) (w,h) (0,h) of node space, in window pixels. False when the quad is empty
  // or lies wholly outside the window (nothing to draw).
  bool placeQuad(const Size& size, const AffineTransform& t, const Color4F& color, SDL_Vertex* v) const {
    if (size.width == 0 || size.height == 0) return false;
    const Vec2 corners[4] = {{0, 0}, {size.width, 0}, {size.width, size.height}, {0, size.height}};
    const SDL_Color c = {toByte(color.r), toByte(color.g), toByte(color.b), toByte(color.a)};
    float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
    for (int i = 0; i < 4; ++i) {
      const Vec2 d = t.apply(corners[i]);
      v[i].position = {d.x * scaleX_, (designSize_.height - d.y) * scaleY_};
      v[i].color = c;
      v[i].tex_coord = {0, 0};
      minX = std::min(minX, v[i].position.x);
      maxX = std::max(maxX, v[i].position.x);
      minY = std::min(minY, v[i].position.y);
      maxY = std::max(maxY, v[i].position.y);
    }
    return maxX > 0 && maxY > 0 && minX < outputWidth_ && minY < outputHeight_;
  }

  void drawAxisAligned(const TextureEntry& entry, const Rect& sourcePixels, const Size& quadSize,
                       const AffineTransform& t, const Color4F& tint) {
    const float x0 = t.tx * scaleX_;
    const float x1 = (t.a * quadSize.width + t.tx) * scaleX_;
    const float y0 = (designSize_.height - t.ty) * scaleY_;  // the quad's bottom edge, in pixels
    const float y1 = (designSize_.height - (t.d * quadSize.height + t.ty)) * scaleY_;
    const SDL_FRect dst = {std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
    if (dst.w <= 0 || dst.h <= 0 || dst.x >= outputWidth_ || dst.y >= outputHeight_ || dst.x + dst.w <= 0 ||
        dst.y + dst.h <= 0)
      return;
    const SDL_Rect src = {static_cast<int>(std::lround(sourcePixels.getMinX())),
                          static_cast<int>(std::lround(sourcePixels.getMinY())),
                          static_cast<int>(std::lround(sourcePixels.size.width)),
                          static_cast<int>(std::lround(sourcePixels.size.height))};
    int flip = SDL_FLIP_NONE;
    if (x1 < x0) flip |= SDL_FLIP_HORIZONTAL;
    if (y1 > y0) flip |= SDL_FLIP_VERTICAL;  // y up in design space: a positive d keeps the picture upright
    SDL_SetTextureColorMod(entry.texture, toByte(tint.r), toByte(tint.g), toByte(tint.b));
    SDL_SetTextureAlphaMod(entry.texture, toByte(tint.a));
    SDL_RenderCopyExF(renderer_, entry.texture, &src, &dst, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
  }

  bool addTexture(SDL_Surface* surface, int logicalWidth, int logicalHeight, ImageInfo* out) {
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    if (!texture) return false;
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    const TextureHandle handle = nextHandle_++;
    textures_[handle] = {texture, surface->w, surface->h};
    if (out) {
      out->handle = handle;
      out->width = logicalWidth;
      out->height = logicalHeight;
    }
    return true;
  }

  void blitLine(TTF_Font* font, const std::string& line, SDL_Surface* canvas, int y, int width, TextAlignH align) {
    SDL_Surface* text = TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255});
    if (!text) return;
    int x = 0;
    if (align == TextAlignH::Center) x = (width - text->w) / 2;
    if (align == TextAlignH::Right) x = width - text->w;
    // Lines do not overlap, so copying (not blending) keeps the glyph edges' alpha exact.
    SDL_SetSurfaceBlendMode(text, SDL_BLENDMODE_NONE);
    SDL_Rect dst = {x, y, text->w, text->h};
    SDL_BlitSurface(text, nullptr, canvas, &dst);
    SDL_FreeSurface(text);
  }

  TTF_Font* openFont(const FontFace& face, int points) {
    const auto key = std::make_tuple(face.file, face.index, points);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    TTF_Font* font = TTF_OpenFontIndex(face.file.c_str(), points, face.index);
    if (!font) logWarning("render", "cannot open font \"%s\": %s", face.file.c_str(), TTF_GetError());
    fonts_[key] = font;  // a failure is remembered too, so it is logged once
    return font;
  }

  static bool coversText(TTF_Font* font, const std::string& utf8) {
    for (uint32_t cp : decodeUtf8(utf8)) {
      if (cp < 0x20 || cp == ' ') continue;
      if (!TTF_GlyphIsProvided32(font, cp)) return false;
    }
    return true;
  }

  // The requested font (a file when one exists at that path, else a system name), replaced by the
  // Chinese-capable face when it cannot be opened or lacks a glyph of the text.
  TTF_Font* fontFor(const std::string& name, int points, const std::string& utf8) {
    FontFace face;
    if (!name.empty() && fileExists(name)) {
      face.file = name;
    } else {
      auto it = resolved_.find(name);
      if (it == resolved_.end()) it = resolved_.emplace(name, resolveSystemFont(name)).first;
      face = it->second;
    }
    TTF_Font* font = face.found() ? openFont(face, points) : nullptr;
    if (font && coversText(font, utf8)) return font;
    const FontFace& fallback = chineseFallbackFont();
    TTF_Font* wide = fallback.found() ? openFont(fallback, points) : nullptr;
    if (wide) return wide;
    if (!font) logWarning("render", "no font for text \"%s\" (font \"%s\")", utf8.c_str(), name.c_str());
    return font;
  }

  SDL_Renderer* renderer_;  // not owned
  SdlFit fit_;
  std::unordered_map<TextureHandle, TextureEntry> textures_;
  std::map<std::tuple<std::string, int, int>, TTF_Font*> fonts_;  // (file, face index, points)
  std::unordered_map<std::string, FontFace> resolved_;            // system name -> face
  TextureHandle nextHandle_ = 1;
  Size designSize_{1, 1};
  float outputWidth_ = 0, outputHeight_ = 0;  // window pixels, as of beginFrame
  float scaleX_ = 1, scaleY_ = 1;             // window pixels per design unit
};

}  // namespace

std::unique_ptr<RenderBackend> createSdlRenderBackend(SDL_Renderer* renderer, const SdlFit& fit) {
  return std::make_unique<SdlRenderBackend>(renderer, fit);
}

}  // namespace engine
