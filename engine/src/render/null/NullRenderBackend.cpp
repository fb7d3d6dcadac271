// Null render back end: image sizes from PNG / JPEG headers, text sizes by a fixed estimate,
// and counters instead of drawing.
#include "engine/NullRenderBackend.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

namespace engine {
namespace {

unsigned be16(const unsigned char* p) { return (unsigned(p[0]) << 8) | p[1]; }
unsigned long be32(const unsigned char* p) {
  return (static_cast<unsigned long>(p[0]) << 24) | (static_cast<unsigned long>(p[1]) << 16) |
         (static_cast<unsigned long>(p[2]) << 8) | p[3];
}

bool readPng(const unsigned char* b, size_t n, int* w, int* h) {
  static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (n < 24 || !std::equal(sig, sig + 8, b) || std::string(reinterpret_cast<const char*>(b + 12), 4) != "IHDR") {
    return false;
  }
  const unsigned long width = be32(b + 16), height = be32(b + 20);
  if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff) return false;
  *w = static_cast<int>(width);
  *h = static_cast<int>(height);
  return true;
}

bool readJpeg(const unsigned char* b, size_t n, int* w, int* h) {
  if (n < 4 || b[0] != 0xFF || b[1] != 0xD8) return false;
  size_t i = 2;
  while (i + 1 < n) {
    if (b[i] != 0xFF) return false;     // segments follow one another; anything else is damage
    while (i < n && b[i] == 0xFF) ++i;  // fill bytes
    if (i >= n) return false;
    const unsigned char marker = b[i++];
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length
    if (marker == 0xD9 || marker == 0xDA) return false;                  // no frame header before the data
    if (i + 2 > n) return false;
    const unsigned length = be16(b + i);
    if (length < 2 || i + length > n) return false;
    const bool frameHeader = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frameHeader) {
      if (length < 7) return false;
      const unsigned height = be16(b + i + 3), width = be16(b + i + 5);
      if (width == 0 || height == 0) return false;
      *w = static_cast<int>(width);
      *h = static_cast<int>(height);
      return true;
    }
    i += length;
  }
  return false;
}

// Code points of a UTF-8 string split into lines; invalid bytes count as one character each.
std::vector<std::vector<unsigned>> codePointLines(const std::string& s) {
  std::vector<std::vector<unsigned>> lines(1);
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    unsigned cp = c;
    size_t len = 1;
    if (c >= 0xF0 && i + 3 < s.size()) {
      cp = 0x10000, len = 4;
    } else if (c >= 0xE0 && i + 2 < s.size()) {
      cp = 0x800, len = 3;
    } else if (c >= 0xC0 && i + 1 < s.size()) {
      cp = 0x80, len = 2;
    }
    i += len;
    if (cp == '\n') {
      lines.emplace_back();
    } else {
      lines.back().push_back(cp);
    }
  }
  return lines;
}

}  // namespace

bool NullRenderBackend::readImageSize(const unsigned char* bytes, size_t length, int* width, int* height) {
  return readPng(bytes, length, width, height) || readJpeg(bytes, length, width, height);
}

bool NullRenderBackend::loadTexture(const std::string& fullPath, ImageInfo* out) {
  std::ifstream in(fullPath, std::ios::binary | std::ios::ate);
  if (!in) return false;
  // In one read: the size is found from the header, but a JPEG's may come after its other segments.
  const std::streamoff size = in.tellg();
  if (size <= 0) return false;
  std::vector<unsigned char> bytes(static_cast<size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return false;
  int w = 0, h = 0;
  if (!readImageSize(bytes.data(), bytes.size(), &w, &h)) return false;
  ImageInfo info{nextHandle_++, w, h};
  live_.emplace(info.handle, info);
  *out = info;
  return true;
}

bool NullRenderBackend::renderText(const TextRequest& request, const std::string& utf8, ImageInfo* out) {
  float width = 0;
  float lineCount = 0;
  for (const auto& line : codePointLines(utf8)) {
    float lineWidth = 0;
    for (unsigned cp : line) lineWidth += request.size * (cp < 0x80 ? 0.6f : 1.0f);
    width = std::max(width, lineWidth);
    // A box width wraps long lines.
    lineCount += request.box.width > 0 && lineWidth > request.box.width ? std::ceil(lineWidth / request.box.width) : 1;
  }
  if (request.box.width > 0) width = request.box.width;
  float height = lineCount * request.size * 1.2f;
  if (request.box.height > 0) height = request.box.height;
  ImageInfo info{nextHandle_++, static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
  live_.emplace(info.handle, info);
  *out = info;
  return true;
}

void NullRenderBackend::releaseTexture(TextureHandle handle) { live_.erase(handle); }

void NullRenderBackend::beginFrame(const Size& designSize, const Color4F&) {
  if (windowSize_.width <= 0 || windowSize_.height <= 0) windowSize_ = designSize;
  frameTextureDraws_ = 0;
  frameRectDraws_ = 0;
}

void NullRenderBackend::drawTexture(TextureHandle, const Rect&, const Size&, const AffineTransform&, const Color4F&,
                                    BlendMode) {
  ++frameTextureDraws_;
  ++counters_.textureDraws;
}

void NullRenderBackend::drawRect(const Size&, const AffineTransform&, const Color4F&) {
  ++frameRectDraws_;
  ++counters_.rectDraws;
}

void NullRenderBackend::endFrame() {
  ++counters_.frames;
  counters_.lastFrameTextureDraws = frameTextureDraws_;
  counters_.lastFrameRectDraws = frameRectDraws_;
}

}  // namespace engine
