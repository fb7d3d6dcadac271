// Drawing pieces shared by several pictures: lacquer plaques (buttons), plum branches and seals.
// Kept here so the buttons of every page share one look.
#include "Generators.h"

#include <cmath>

namespace pictures {

void drawPlaque(Canvas& c, double x, double y, double w, double h, const ButtonLook& look, double radius) {
  cairo_t* cr = c.cr();
  c.fillRoundedRect(x + 1, y + 3, w, h, radius, {0, 0, 0, 0.3});
  c.roundedRect(x, y, w, h, radius);
  c.verticalGradient(y, y + h, look.face, look.faceDark);
  cairo_fill(cr);
  c.strokeRoundedRect(x + 1.5, y + 1.5, w - 3, h - 3, radius - 1, 2, look.rim);
  c.strokeRoundedRect(x + 5, y + 5, w - 10, h - 10, std::max(1.0, radius - 4), 0.8, look.rim.withAlpha(0.55));
  // Gloss across the upper half.
  c.roundedRect(x + 4, y + 4, w - 8, h * 0.42, std::max(1.0, radius - 3));
  c.verticalGradient(y + 4, y + h * 0.46, {1, 1, 1, 0.22}, {1, 1, 1, 0});
  cairo_fill(cr);
}

void drawPlum(Canvas& c, Random& rnd, double x, double y, double angle, double length, double width, const Rgba& branch,
              const Rgba& blossom, int depth) {
  cairo_t* cr = c.cr();
  double ex = x + std::cos(angle) * length, ey = y + std::sin(angle) * length;
  double bend = rnd.range(-0.35, 0.35) * length;
  double mx = (x + ex) / 2 - std::sin(angle) * bend, my = (y + ey) / 2 + std::cos(angle) * bend;
  c.setColour(branch);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, width);
  cairo_move_to(cr, x, y);
  cairo_curve_to(cr, mx, my, mx, my, ex, ey);
  cairo_stroke(cr);
  if (depth <= 0) return;
  int children = depth > 3 ? 2 : 1 + (rnd.uniform() < 0.6);
  for (int k = 0; k < children; ++k) {
    double a = angle + rnd.range(-0.7, 0.7);
    drawPlum(c, rnd, ex, ey, a, length * rnd.range(0.55, 0.8), width * 0.68, branch, blossom, depth - 1);
  }
  if (depth <= 3) {
    // Five-petal blossoms along the younger branches.
    int n = 1 + static_cast<int>(rnd.uniform() * 2);
    for (int k = 0; k < n; ++k) {
      double t = rnd.range(0.3, 1.0);
      double bx = x + (ex - x) * t, by = y + (ey - y) * t;
      double r = rnd.range(5, 9) * (1 + depth * 0.15);
      for (int petal = 0; petal < 5; ++petal) {
        double pa = petal * 2 * M_PI / 5 + t * 3;
        c.circle(bx + std::cos(pa) * r * 0.6, by + std::sin(pa) * r * 0.6, r * 0.55, blossom);
      }
      c.circle(bx, by, r * 0.25, branch);
    }
  }
}

void drawSeal(Canvas& c, double cx, double cy, double size, const std::string& text, const Rgba& red) {
  cairo_t* cr = c.cr();
  c.fillRoundedRect(cx - size / 2, cy - size / 2, size, size, size * 0.1, red);
  c.strokeRoundedRect(cx - size / 2 + size * 0.07, cy - size / 2 + size * 0.07, size * 0.86, size * 0.86, size * 0.06,
                      size * 0.04, {1, 0.96, 0.9, 0.9});
  TextStyle s;
  s.family = kKaiFamily;
  s.pixelSize = size * (text.size() > 3 ? 0.36 : 0.56);
  s.colour = {1, 0.96, 0.9, 1};
  s.bold = true;
  s.wrapWidth = size * 0.8;
  s.lineSpacing = 0.8;
  c.drawTextCentred(text, cx, cy, s);
  (void)cr;
}

}  // namespace pictures

namespace pictures {

void drawBanner(Canvas& c, const std::string& text, const Palette& p) {
  cairo_t* cr = c.cr();
  const double W = c.width(), H = c.height();
  // A brush band: ragged ends, darker edges.
  Random rnd(static_cast<unsigned>(text.size()) * 31 + 5);
  cairo_move_to(cr, 10, H * 0.14);
  for (double x = 10; x <= W - 10; x += 20) cairo_line_to(cr, x, H * 0.12 + rnd.range(-2, 2));
  cairo_line_to(cr, W - 2, H * 0.3);
  cairo_line_to(cr, W - 12, H * 0.55);
  cairo_line_to(cr, W - 4, H * 0.86);
  for (double x = W - 10; x >= 10; x -= 20) cairo_line_to(cr, x, H * 0.88 + rnd.range(-2, 2));
  cairo_line_to(cr, 2, H * 0.7);
  cairo_line_to(cr, 12, H * 0.45);
  cairo_close_path(cr);
  c.verticalGradient(0, H, p["seal"].lighter(0.1), p["seal"].darker(0.3));
  cairo_fill(cr);
  c.setColour(p["red.gold"].withAlpha(0.8));
  cairo_set_line_width(cr, 1.2);
  cairo_move_to(cr, 24, H * 0.22);
  cairo_line_to(cr, W - 24, H * 0.22);
  cairo_move_to(cr, 24, H * 0.78);
  cairo_line_to(cr, W - 24, H * 0.78);
  cairo_stroke(cr);
  TextStyle t;
  t.family = kKaiFamily;
  t.pixelSize = H * 0.5;
  t.bold = true;
  t.colour = p["paper"];
  t.shadow = {0, 0, 0, 0.35};
  t.shadowDx = 1;
  t.shadowDy = 2;
  c.drawInkCentred(text, W / 2, H / 2, t);
}

}  // namespace pictures
