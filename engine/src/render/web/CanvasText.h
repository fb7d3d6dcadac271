// Text drawn by the browser's 2D canvas: lines broken as the desktop breaks them, laid out in the
// request's box and alignment, white on clear, at a given number of pixels per design unit.
#pragma once

#include <string>
#include <vector>

#include "engine/RenderBackend.h"

namespace engine {

struct TextPixels {
  int pixelWidth = 1, pixelHeight = 1;        // of `rgba`
  float logicalWidth = 0, logicalHeight = 0;  // design units: the box, or the text's own size
  std::vector<unsigned char> rgba;
};

// Fonts: a TTF file the page has registered (by its file name) or a system name ("Georgia-Bold"),
// each falling back to the app's Chinese faces. False when the canvas cannot draw.
bool drawCanvasText(const TextRequest& request, const std::string& utf8, float scale, TextPixels* out);

}  // namespace engine
