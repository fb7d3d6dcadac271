// Canvas text: the font as a CSS font string, lines measured and drawn by the page's 2D context,
// the pixels read back into the wasm heap.
#include "render/web/CanvasText.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "render/TextLayout.h"

namespace engine {
namespace {

// clang-format off
EM_JS(double, gz_canvas_text_width, (const char* font, const char* text), {
  var c = Module.gzTextContext || (Module.gzTextContext = document.createElement('canvas').getContext('2d'));
  c.font = UTF8ToString(font);
  return c.measureText(UTF8ToString(text)).width;
});

// Ascent and descent of the font (its bounding box, as a line is spaced), in pixels.
EM_JS(void, gz_canvas_font_metrics, (const char* font, double* ascent, double* descent), {
  var c = Module.gzTextContext || (Module.gzTextContext = document.createElement('canvas').getContext('2d'));
  c.font = UTF8ToString(font);
  var m = c.measureText('\u56fdMg');
  HEAPF64[ascent >> 3] = m.fontBoundingBoxAscent;
  HEAPF64[descent >> 3] = m.fontBoundingBoxDescent;
});

// Draws '\n'-separated lines white on clear into a width x height canvas and copies its RGBA out.
EM_JS(int, gz_canvas_draw_lines, (const char* font, const char* lines, int width, int height, double top,
                                  double lineSkip, double ascent, int align, unsigned char* out), {
  var canvas = Module.gzTextCanvas || (Module.gzTextCanvas = document.createElement('canvas'));
  canvas.width = width;
  canvas.height = height;
  var c = canvas.getContext('2d', {willReadFrequently: true});
  if (!c) return 0;
  c.clearRect(0, 0, width, height);
  c.font = UTF8ToString(font);
  c.fillStyle = '#ffffff';
  c.textBaseline = 'alphabetic';
  c.textAlign = align == 1 ? 'center' : align == 2 ? 'right' : 'left';
  var x = align == 1 ? width / 2 : align == 2 ? width : 0;
  var list = UTF8ToString(lines).split('\n');
  for (var i = 0; i < list.length; i++) {
    if (list[i].length) c.fillText(list[i], x, top + i * lineSkip + ascent);
  }
  HEAPU8.set(c.getImageData(0, 0, width, height).data, out);
  return 1;
});
// clang-format on

std::string baseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A TTF file the page registered as the family "gz-<file name>", or a system name: the family before
// the last '-' with its style after; then the app's Chinese faces for the glyphs the first lacks.
std::string cssFont(const std::string& font, float pixels) {
  std::string style, family;
  if (endsWith(font, ".ttf") || endsWith(font, ".ttc") || endsWith(font, ".otf")) {
    family = "\"gz-" + baseName(font) + "\"";
  } else {
    std::string name = font;
    const size_t dash = name.rfind('-');
    if (dash != std::string::npos) {
      const std::string suffix = name.substr(dash + 1);
      if (suffix.find("Bold") != std::string::npos) style += "bold ";
      if (suffix.find("Italic") != std::string::npos || suffix.find("Oblique") != std::string::npos)
        style = "italic " + style;
      name = name.substr(0, dash);
    }
    if (!name.empty()) family = "\"" + name + "\"";
  }
  std::string css = style + std::to_string(pixels) + "px ";
  if (!family.empty()) css += family + ", ";
  return css + "\"gz-arial.ttf\", \"gz-ch_kaisu.ttf\", sans-serif";
}

}  // namespace

bool drawCanvasText(const TextRequest& request, const std::string& utf8, float scale, TextPixels* out) {
  const float points = std::max(1.0f, std::round(request.size));
  const std::string font = cssFont(request.font, points * scale);
  auto measure = [&font, scale](const std::string& s) {
    return s.empty() ? 0.0f : static_cast<float>(gz_canvas_text_width(font.c_str(), s.c_str())) / scale;
  };
  const float boxWidth = std::max(0.0f, request.box.width);
  const float boxHeight = std::max(0.0f, request.box.height);
  const std::vector<std::string> lines = breakLines(utf8, boxWidth, measure);
  double ascent = 0, descent = 0;
  gz_canvas_font_metrics(font.c_str(), &ascent, &descent);
  const float lineSkip = std::ceil(static_cast<float>(ascent + descent) / scale);
  float textWidth = 0;
  for (const std::string& line : lines) textWidth = std::max(textWidth, std::ceil(measure(line)));
  const float textHeight = lineSkip * static_cast<float>(lines.size());
  out->logicalWidth = boxWidth > 0 ? std::ceil(boxWidth) : textWidth;
  out->logicalHeight = boxHeight > 0 ? std::ceil(boxHeight) : textHeight;
  out->pixelWidth = std::max(1, static_cast<int>(std::ceil(out->logicalWidth * scale)));
  out->pixelHeight = std::max(1, static_cast<int>(std::ceil(out->logicalHeight * scale)));
  float top = 0;
  if (request.alignV == TextAlignV::Center) top = std::floor((out->logicalHeight - textHeight) / 2);
  if (request.alignV == TextAlignV::Bottom) top = out->logicalHeight - textHeight;
  std::string joined;
  for (size_t i = 0; i < lines.size(); ++i) joined += (i ? "\n" : "") + lines[i];
  const int align = request.alignH == TextAlignH::Center ? 1 : request.alignH == TextAlignH::Right ? 2 : 0;
  out->rgba.assign(static_cast<size_t>(out->pixelWidth) * out->pixelHeight * 4, 0);
  if (!gz_canvas_draw_lines(font.c_str(), joined.c_str(), out->pixelWidth, out->pixelHeight, top * scale,
                            lineSkip * scale, ascent, align, out->rgba.data())) {
    logWarning("render", "the page cannot draw text (no 2D canvas)");
    return false;
  }
  return true;
}

}  // namespace engine
