// A cairo picture being drawn, with the few shapes, gradients and pango texts our pictures use.
// Depends on cairo, pangocairo (texts) and SDL2_image (JPEG output).
#pragma once

#include <cairo.h>

#include <string>

namespace pictures {

struct Rgba {
  double r = 0, g = 0, b = 0, a = 1;
  Rgba withAlpha(double alpha) const { return {r, g, b, alpha}; }
  Rgba mix(const Rgba& o, double t) const;  // t = 0 gives *this, 1 gives o
  Rgba lighter(double t) const;             // towards white
  Rgba darker(double t) const;              // towards black
};

Rgba rgb(unsigned hex, double alpha = 1.0);  // 0xRRGGBB

// The two families we render with; both come from Debian font packages.
extern const char* const kKaiFamily;   // AR PL UKai CN (fonts-arphic-ukai)
extern const char* const kSansFamily;  // WenQuanYi Micro Hei (fonts-wqy-microhei)

enum class Align { Left, Centre, Right };

struct TextStyle {
  const char* family = kKaiFamily;
  double pixelSize = 24;
  Rgba colour{0, 0, 0, 1};
  bool bold = false;
  Align align = Align::Centre;
  double wrapWidth = -1;     // pixels; < 0 keeps one line per paragraph
  double lineSpacing = 1.0;  // factor on the font's line height
  Rgba outline{0, 0, 0, 0};  // drawn under the text when alpha > 0
  double outlineWidth = 0;
  Rgba shadow{0, 0, 0, 0};  // offset copy under the text when alpha > 0
  double shadowDx = 0, shadowDy = 0;
};

// A Kai-face style of the given pixel size and colour (bold unless asked otherwise).
inline TextStyle kai(double size, const Rgba& colour, bool bold = true) {
  TextStyle t;
  t.family = kKaiFamily;
  t.pixelSize = size;
  t.colour = colour;
  t.bold = bold;
  return t;
}

// Owns one ARGB32 cairo surface and its context.
class Canvas {
 public:
  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  Canvas(Canvas&& other) noexcept;
  Canvas& operator=(Canvas&&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  cairo_t* cr() const { return cr_; }
  cairo_surface_t* surface() const { return surface_; }

  void fill(const Rgba& c);
  void setColour(const Rgba& c);
  void roundedRect(double x, double y, double w, double h, double radius);
  void fillRoundedRect(double x, double y, double w, double h, double radius, const Rgba& c);
  void strokeRoundedRect(double x, double y, double w, double h, double radius, double lineWidth, const Rgba& c);
  // Vertical linear gradient over [y0, y1] set as the current source.
  void verticalGradient(double y0, double y1, const Rgba& top, const Rgba& bottom);
  void radialGlow(double cx, double cy, double radius, const Rgba& inner, const Rgba& outer);
  void circle(double cx, double cy, double r, const Rgba& c);

  // Measures / draws text; (x, y) is the anchor: its top for Left, top centre for Centre, top
  // right for Right. Returns the laid-out size in pixels.
  void measureText(const std::string& text, const TextStyle& style, double* w, double* h) const;
  void drawText(const std::string& text, double x, double y, const TextStyle& style);
  // Draws text centred on (cx, cy) both ways.
  void drawTextCentred(const std::string& text, double cx, double cy, const TextStyle& style);
  // Centres the drawn ink (not the line box) on (cx, cy): for single digits and signs.
  void drawInkCentred(const std::string& text, double cx, double cy, const TextStyle& style);

  // Writes the picture; false (with a message on stderr) when the file cannot be written.
  bool savePng(const std::string& path) const;
  bool saveJpeg(const std::string& path, int quality) const;  // alpha is dropped

 private:
  int width_;
  int height_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

// Deterministic random numbers for textures (grain, noise), seeded per picture.
class Random {
 public:
  explicit Random(unsigned seed) : state_(seed * 2654435761u + 1) {}
  double uniform();  // [0, 1)
  double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }

 private:
  unsigned long long state_;
};

}  // namespace pictures
