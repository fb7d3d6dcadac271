// Ink-wash scenery: each piece is a few cairo paths with soft fills, seeded for repeatability.
// Used by the opening, the page backgrounds and the famous-piece pictures.
#include "Scenery.h"

#include <cmath>
#include <vector>

namespace pictures {

void paintSky(Canvas& c, const Rgba& top, const Rgba& bottom) {
  c.verticalGradient(0, c.height(), top, bottom);
  cairo_paint(c.cr());
}

void paintMountains(Canvas& c, Random& rnd, double baseY, double height, const Rgba& colour, double roughness,
                    double x0, double x1) {
  if (x1 < 0) x1 = c.width();
  // Midpoint displacement over 129 points, then a few broad peaks on top.
  const int n = 129;
  std::vector<double> h(n, 0);
  double span = 1.0;
  for (int step = (n - 1) / 2; step >= 1; step /= 2, span *= roughness)
    for (int i = step; i < n; i += 2 * step) h[i] = (h[i - step] + h[i + step]) / 2 + rnd.range(-span, span);
  double p1 = rnd.range(0.15, 0.45), p2 = rnd.range(0.55, 0.9);
  cairo_t* cr = c.cr();
  cairo_move_to(cr, x0, c.height());
  for (int i = 0; i < n; ++i) {
    double t = i / double(n - 1);
    double peak = std::exp(-std::pow((t - p1) / 0.12, 2)) + 0.8 * std::exp(-std::pow((t - p2) / 0.1, 2));
    double y = baseY - height * (0.35 + 0.65 * peak) - h[i] * height * 0.35;
    cairo_line_to(cr, x0 + (x1 - x0) * t, y);
  }
  cairo_line_to(cr, x1, c.height());
  cairo_close_path(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, baseY - height, 0, baseY + height * 0.6);
  cairo_pattern_add_color_stop_rgba(g, 0, colour.r, colour.g, colour.b, colour.a);
  cairo_pattern_add_color_stop_rgba(g, 1, colour.r, colour.g, colour.b, colour.a * 0.15);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

void paintMist(Canvas& c, double y, double height, const Rgba& colour) {
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y - height / 2, 0, y + height / 2);
  cairo_pattern_add_color_stop_rgba(g, 0, colour.r, colour.g, colour.b, 0);
  cairo_pattern_add_color_stop_rgba(g, 0.5, colour.r, colour.g, colour.b, colour.a);
  cairo_pattern_add_color_stop_rgba(g, 1, colour.r, colour.g, colour.b, 0);
  cairo_set_source(c.cr(), g);
  cairo_rectangle(c.cr(), 0, y - height / 2, c.width(), height);
  cairo_fill(c.cr());
  cairo_pattern_destroy(g);
}

void paintWater(Canvas& c, Random& rnd, double top, const Rgba& colour, const Rgba& line) {
  cairo_t* cr = c.cr();
  c.verticalGradient(top, c.height(), colour.withAlpha(colour.a * 0.6), colour);
  cairo_rectangle(cr, 0, top, c.width(), c.height() - top);
  cairo_fill(cr);
  for (double y = top + 6; y < c.height(); y += 7 + (y - top) * 0.08) {
    for (int k = 0; k < 4; ++k) {
      double x = rnd.range(-40, c.width());
      double len = rnd.range(30, 140) * (1 + (y - top) / c.height());
      c.setColour(line.withAlpha(line.a * rnd.range(0.4, 1)));
      cairo_set_line_width(cr, 1 + (y - top) / c.height() * 1.5);
      cairo_move_to(cr, x, y);
      cairo_curve_to(cr, x + len / 3, y - 2, x + 2 * len / 3, y + 2, x + len, y);
      cairo_stroke(cr);
    }
  }
}

void paintSun(Canvas& c, double cx, double cy, double r, const Rgba& colour) {
  c.radialGlow(cx, cy, r * 2.6, colour.withAlpha(0.35), colour.withAlpha(0));
  c.circle(cx, cy, r, colour);
}

void paintBoat(Canvas& c, double x, double y, double s, const Rgba& ink, bool sail) {
  cairo_t* cr = c.cr();
  c.setColour(ink);
  cairo_move_to(cr, x - 40 * s, y - 6 * s);
  cairo_curve_to(cr, x - 20 * s, y + 6 * s, x + 20 * s, y + 6 * s, x + 44 * s, y - 9 * s);
  cairo_line_to(cr, x + 30 * s, y - 3 * s);
  cairo_line_to(cr, x - 28 * s, y - 2 * s);
  cairo_close_path(cr);
  cairo_fill(cr);
  // Cabin roof and a fisherman.
  cairo_move_to(cr, x - 14 * s, y - 4 * s);
  cairo_curve_to(cr, x - 10 * s, y - 16 * s, x + 10 * s, y - 16 * s, x + 14 * s, y - 4 * s);
  cairo_close_path(cr);
  cairo_fill(cr);
  c.circle(x + 24 * s, y - 16 * s, 3 * s, ink);
  cairo_set_line_width(cr, 2 * s);
  cairo_move_to(cr, x + 24 * s, y - 13 * s);
  cairo_line_to(cr, x + 22 * s, y - 4 * s);
  cairo_stroke(cr);
  if (sail) {
    cairo_set_line_width(cr, 1.5 * s);
    cairo_move_to(cr, x - 4 * s, y - 4 * s);
    cairo_line_to(cr, x - 4 * s, y - 62 * s);
    cairo_stroke(cr);
    cairo_move_to(cr, x - 2 * s, y - 60 * s);
    cairo_curve_to(cr, x + 22 * s, y - 48 * s, x + 24 * s, y - 26 * s, x + 16 * s, y - 12 * s);
    cairo_line_to(cr, x - 2 * s, y - 12 * s);
    cairo_close_path(cr);
    c.setColour(ink.withAlpha(ink.a * 0.55));
    cairo_fill(cr);
  } else {  // a fishing rod
    cairo_set_line_width(cr, 1.2 * s);
    cairo_move_to(cr, x + 24 * s, y - 12 * s);
    cairo_line_to(cr, x + 70 * s, y - 40 * s);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 0.6 * s);
    cairo_move_to(cr, x + 70 * s, y - 40 * s);
    cairo_line_to(cr, x + 72 * s, y + 4 * s);
    cairo_stroke(cr);
  }
}

void paintLotus(Canvas& c, double x, double y, double s, const Rgba& petal, const Rgba& leaf) {
  cairo_t* cr = c.cr();
  // Stem, a round leaf, then the flower of seven petals.
  c.setColour(leaf.darker(0.2));
  cairo_set_line_width(cr, 3 * s);
  cairo_move_to(cr, x, y);
  cairo_curve_to(cr, x - 6 * s, y + 40 * s, x + 6 * s, y + 80 * s, x, y + 120 * s);
  cairo_stroke(cr);
  cairo_save(cr);
  cairo_translate(cr, x + 50 * s, y + 70 * s);
  cairo_scale(cr, 1, 0.35);
  cairo_arc(cr, 0, 0, 46 * s, 0, 2 * M_PI);
  cairo_restore(cr);
  c.setColour(leaf);
  cairo_fill(cr);
  for (int k = -3; k <= 3; ++k) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, k * 0.32);
    double len = (44 - std::abs(k) * 5) * s;
    cairo_move_to(cr, 0, 0);
    cairo_curve_to(cr, -14 * s, -len * 0.4, -8 * s, -len * 0.9, 0, -len);
    cairo_curve_to(cr, 8 * s, -len * 0.9, 14 * s, -len * 0.4, 0, 0);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, -len);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.95);
    cairo_pattern_add_color_stop_rgba(g, 1, petal.r, petal.g, petal.b, petal.a);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
  }
}

void paintBirds(Canvas& c, Random& rnd, double x, double y, double spread, int count, double size, const Rgba& ink) {
  cairo_t* cr = c.cr();
  c.setColour(ink);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int k = 0; k < count; ++k) {
    double bx = x + rnd.range(-spread, spread), by = y + rnd.range(-spread, spread) * 0.4;
    double s = size * rnd.range(0.6, 1.2);
    cairo_set_line_width(cr, s * 0.22);
    cairo_move_to(cr, bx - s, by - s * 0.3);
    cairo_curve_to(cr, bx - s * 0.5, by - s * 0.6, bx - s * 0.2, by - s * 0.3, bx, by);
    cairo_curve_to(cr, bx + s * 0.2, by - s * 0.3, bx + s * 0.5, by - s * 0.6, bx + s, by - s * 0.3);
    cairo_stroke(cr);
  }
}

void paintRoof(Canvas& c, double cx, double y, double w, const Rgba& ink, const Rgba& wall) {
  cairo_t* cr = c.cr();
  // Walls and pillars under one sweeping roof with lifted eaves.
  c.setColour(wall);
  cairo_rectangle(cr, cx - w * 0.36, y, w * 0.72, w * 0.28);
  cairo_fill(cr);
  c.setColour(ink);
  for (int k = 0; k <= 4; ++k) {
    cairo_rectangle(cr, cx - w * 0.36 + k * w * 0.18 - 2, y, 4, w * 0.28);
  }
  cairo_fill(cr);
  cairo_move_to(cr, cx - w * 0.5, y - w * 0.06);
  cairo_curve_to(cr, cx - w * 0.38, y - w * 0.02, cx - w * 0.3, y - w * 0.08, cx - w * 0.22, y - w * 0.2);
  cairo_line_to(cr, cx + w * 0.22, y - w * 0.2);
  cairo_curve_to(cr, cx + w * 0.3, y - w * 0.08, cx + w * 0.38, y - w * 0.02, cx + w * 0.5, y - w * 0.06);
  cairo_curve_to(cr, cx + w * 0.4, y + w * 0.02, cx - w * 0.4, y + w * 0.02, cx - w * 0.5, y - w * 0.06);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_rectangle(cr, cx - w * 0.24, y - w * 0.23, w * 0.48, w * 0.04);
  cairo_fill(cr);
}

void paintTower(Canvas& c, double cx, double baseY, double height, const Rgba& ink) {
  cairo_t* cr = c.cr();
  // Tiered drum tower: eaves getting narrower towards the top.
  const int tiers = 7;
  c.setColour(ink);
  cairo_rectangle(cr, cx - height * 0.08, baseY - height * 0.25, height * 0.16, height * 0.25);
  cairo_fill(cr);
  for (int k = 0; k < tiers; ++k) {
    double y = baseY - height * 0.22 - k * height * 0.1;
    double w = height * (0.5 - k * 0.055);
    cairo_move_to(cr, cx - w / 2, y);
    cairo_curve_to(cr, cx - w * 0.3, y - height * 0.02, cx - w * 0.2, y - height * 0.05, cx - w * 0.16,
                   y - height * 0.07);
    cairo_line_to(cr, cx + w * 0.16, y - height * 0.07);
    cairo_curve_to(cr, cx + w * 0.2, y - height * 0.05, cx + w * 0.3, y - height * 0.02, cx + w / 2, y);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  cairo_set_line_width(cr, 2);
  cairo_move_to(cr, cx, baseY - height * 0.9);
  cairo_line_to(cr, cx, baseY - height);
  cairo_stroke(cr);
}

void paintWaves(Canvas& c, Random& rnd, double top, double amplitude, const Rgba& deep, const Rgba& foam) {
  cairo_t* cr = c.cr();
  for (int row = 0; row < 5; ++row) {
    double y = top + row * amplitude * 0.9;
    double wave = rnd.range(90, 150);
    double phase = rnd.range(0, wave);
    cairo_move_to(cr, 0, c.height());
    for (double x = -phase; x <= c.width() + wave; x += wave) {
      cairo_line_to(cr, x, y);
      cairo_curve_to(cr, x + wave * 0.3, y - amplitude, x + wave * 0.65, y - amplitude * 1.1, x + wave * 0.72,
                     y - amplitude * 0.55);
      cairo_curve_to(cr, x + wave * 0.6, y - amplitude * 0.4, x + wave * 0.7, y - amplitude * 0.1, x + wave, y);
    }
    cairo_line_to(cr, c.width(), c.height());
    cairo_close_path(cr);
    c.setColour(deep.mix(deep.darker(0.4), row / 5.0));
    cairo_fill_preserve(cr);
    c.setColour(foam);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
  }
}

void paintPine(Canvas& c, double x, double baseY, double height, const Rgba& ink) {
  cairo_t* cr = c.cr();
  c.setColour(ink);
  cairo_set_line_width(cr, height * 0.05);
  cairo_move_to(cr, x, baseY);
  cairo_curve_to(cr, x + height * 0.08, baseY - height * 0.4, x - height * 0.06, baseY - height * 0.7,
                 x + height * 0.04, baseY - height);
  cairo_stroke(cr);
  for (int k = 0; k < 5; ++k) {
    double y = baseY - height * (0.35 + k * 0.15);
    double w = height * (0.42 - k * 0.06);
    double side = k % 2 ? 1 : -1;
    cairo_save(cr);
    cairo_translate(cr, x + side * w * 0.35, y);
    cairo_scale(cr, 1, 0.28);
    cairo_arc(cr, 0, 0, w * 0.5, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_fill(cr);
  }
}

void paintPaper(Canvas& c, Random& rnd, const Rgba& paper, const Rgba& fibre) {
  cairo_t* cr = c.cr();
  c.setColour(paper);
  cairo_paint(cr);
  const int fibres = c.width() * c.height() / 900;
  cairo_set_line_width(cr, 0.7);
  for (int k = 0; k < fibres; ++k) {
    double x = rnd.range(0, c.width()), y = rnd.range(0, c.height());
    double a = rnd.range(0, 2 * M_PI), len = rnd.range(3, 14);
    c.setColour(fibre.withAlpha(fibre.a * rnd.range(0.2, 1)));
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + std::cos(a) * len, y + std::sin(a) * len);
    cairo_stroke(cr);
  }
}

void paintVerticalText(Canvas& c, const std::string& text, double x, double y, double size, const Rgba& ink) {
  TextStyle s;
  s.family = kKaiFamily;
  s.pixelSize = size;
  s.colour = ink;
  s.wrapWidth = size * 1.05;  // one character per line
  s.lineSpacing = 0.95;
  c.drawText(text, x, y, s);
}

}  // namespace pictures
