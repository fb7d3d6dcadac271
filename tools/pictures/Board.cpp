// The instrument board: both soundboards, the bridges overlay, the 42 string parts, the scroll
// strips and thumb, the spark and the ring mark. All positions follow BoardGeometry.h.
#include "BoardGeometry.h"
#include "Generators.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace pictures {

namespace {

const char* const kFolder = "Pic_Res/iPhone/zither";

struct Skin {
  std::string prefix;  // "red" or "xiandai" in file names
  Rgba base, baseDark, baseLight, trim, trimEdge, rest, peg, grain, motif;
  double grainAlpha, motifAlpha;
  // The scroll strip's inset: dark in both skins, so the silk strings of its miniature and the gold
  // thumb stand out on it, and the strip from the board beside it.
  Rgba stripInset;
};

Skin redSkin(const Palette& p) {
  return {"red",
          p["red.lacquer"],
          p["red.lacquer.dark"],
          p["red.lacquer.light"],
          p["red.rest"],
          p["red.gold"],
          p["red.rest"],
          p["red.peg"],
          p["red.lacquer.dark"],
          p["red.gold"],
          0.10,
          0.30,
          p["red.lacquer"].darker(0.1)};
}

Skin modernSkin(const Palette& p) {
  return {"xiandai",
          p["modern.wood"],
          p["modern.grain"],
          p["modern.wood.light"],
          p["modern.trim"],
          p["modern.trim.light"],
          p["modern.rest"],
          p["modern.peg"],
          p["modern.grain"],
          p["modern.trim"],
          0.30,
          0.20,
          p["modern.trim"]};
}

// x of the left string rest at picture height y, following the strings' left ends.
double leftEndAt(double y) {
  if (y <= boardY(0)) {
    double slope = (boardX(xianGeometry[1].left) - boardX(xianGeometry[0].left)) / (boardY(1) - boardY(0));
    return boardX(xianGeometry[0].left) + (y - boardY(0)) * slope;
  }
  for (int i = 1; i < kStringCount; ++i) {
    if (y <= boardY(i)) {
      double t = (y - boardY(i - 1)) / (boardY(i) - boardY(i - 1));
      return boardX(xianGeometry[i - 1].left) * (1 - t) + boardX(xianGeometry[i].left) * t;
    }
  }
  double slope = (boardX(xianGeometry[20].left) - boardX(xianGeometry[19].left)) / (boardY(20) - boardY(19));
  return boardX(xianGeometry[20].left) + (y - boardY(20)) * slope;
}

// Adds the curve of the left ends shifted by dx; `join` continues the current path.
void traceLeftCurve(cairo_t* cr, double dx, double y0, double y1, bool join = false) {
  if (join)
    cairo_line_to(cr, leftEndAt(y0) + dx, y0);
  else
    cairo_move_to(cr, leftEndAt(y0) + dx, y0);
  for (double y = y0; y <= y1; y += 4) cairo_line_to(cr, leftEndAt(y) + dx, y);
  cairo_line_to(cr, leftEndAt(y1) + dx, y1);
}

void drawGrain(Canvas& c, const Skin& s, unsigned seed) {
  Random rnd(seed);
  cairo_t* cr = c.cr();
  for (int n = 0; n < 260; ++n) {
    double y0 = rnd.range(0, c.height());
    double amp = rnd.range(0.5, 5);
    double wave = rnd.range(160, 600);
    double phase = rnd.range(0, 6.28);
    cairo_move_to(cr, 0, y0);
    for (double x = 0; x <= c.width(); x += 8)
      cairo_line_to(cr, x,
                    y0 + amp * std::sin(x / wave * 6.28 + phase) + 0.6 * amp * std::sin(x / (wave * 0.37) + phase * 2));
    c.setColour(s.grain.withAlpha(s.grainAlpha * rnd.range(0.3, 1.0)));
    cairo_set_line_width(cr, rnd.range(0.6, 2.4));
    cairo_stroke(cr);
  }
}

void drawSoundboard(Canvas& c, const Skin& s, unsigned seed, const Texts& texts) {
  cairo_t* cr = c.cr();
  const double W = c.width(), H = c.height();
  // The soundboard is arched across the strings: lighter along its middle.
  cairo_pattern_t* arch = cairo_pattern_create_linear(0, 0, 0, H);
  const Rgba stops[] = {s.baseDark, s.base, s.baseLight, s.base, s.baseDark};
  const double at[] = {0, 0.12, 0.5, 0.88, 1};
  for (int k = 0; k < 5; ++k) cairo_pattern_add_color_stop_rgb(arch, at[k], stops[k].r, stops[k].g, stops[k].b);
  cairo_set_source(cr, arch);
  cairo_paint(cr);
  cairo_pattern_destroy(arch);
  drawGrain(c, s, seed);

  // Faint decoration in the open areas: a plum branch low on the left, a line of verse high
  // on the right.
  Random rnd(seed + 7);
  drawPlum(c, rnd, 300, 1460, -1.05, 190, 9, s.motif.withAlpha(s.motifAlpha), s.motif.withAlpha(s.motifAlpha * 1.3), 5);
  TextStyle verse;
  verse.family = kKaiFamily;
  verse.pixelSize = 46;
  verse.colour = s.motif.withAlpha(s.motifAlpha * 0.8);
  verse.wrapWidth = 50;
  double cx = 950;
  for (const std::string& line : texts.lines("board.verse")) {
    c.drawText(line, cx, 120, verse);
    cx -= 62;
  }

  // Top and bottom rims.
  for (double y : {0.0, H - 26}) {
    c.verticalGradient(y, y + 26, s.trim.lighter(0.12), s.trim.darker(0.2));
    cairo_rectangle(cr, 0, y, W, 26);
    cairo_fill(cr);
  }
  c.setColour(s.trimEdge);
  cairo_set_line_width(cr, 2);
  for (double y : {27.0, H - 27}) {
    cairo_move_to(cr, 0, y);
    cairo_line_to(cr, W, y);
  }
  cairo_stroke(cr);

  // Head of the instrument with the tuning pegs, left of the left rest.
  cairo_move_to(cr, 0, 0);
  traceLeftCurve(cr, -18, 0, H, true);
  cairo_line_to(cr, 0, H);
  cairo_close_path(cr);
  cairo_pattern_t* head = cairo_pattern_create_linear(0, 0, 260, 0);
  cairo_pattern_add_color_stop_rgb(head, 0, s.trim.r * 0.7, s.trim.g * 0.7, s.trim.b * 0.7);
  cairo_pattern_add_color_stop_rgb(head, 1, s.trim.r, s.trim.g, s.trim.b);
  cairo_set_source(cr, head);
  cairo_fill(cr);
  cairo_pattern_destroy(head);
  traceLeftCurve(cr, -18, 0, H);
  c.setColour(s.trimEdge);
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
  traceLeftCurve(cr, -60, 0, H);
  c.setColour(s.trimEdge.withAlpha(0.5));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);

  // Left string rest (yueshan): a dark ridge just left of the strings' ends.
  traceLeftCurve(cr, 3, 28, H - 28);
  c.setColour({0, 0, 0, 0.22});
  cairo_set_line_width(cr, 8);
  cairo_stroke(cr);
  traceLeftCurve(cr, -6, 28, H - 28);
  c.setColour(s.rest);
  cairo_set_line_width(cr, 14);
  cairo_stroke(cr);
  traceLeftCurve(cr, -1, 28, H - 28);
  c.setColour(s.trimEdge.withAlpha(0.9));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);

  // Right string rest and the string pins behind it.
  const double restX = boardX(kStringRightX);
  c.setColour({0, 0, 0, 0.25});
  cairo_rectangle(cr, restX + 2, 28, 18, H - 56);
  cairo_fill(cr);
  cairo_pattern_t* rest = cairo_pattern_create_linear(restX, 0, restX + 16, 0);
  cairo_pattern_add_color_stop_rgb(rest, 0, s.trimEdge.r, s.trimEdge.g, s.trimEdge.b);
  cairo_pattern_add_color_stop_rgb(rest, 0.25, s.rest.r, s.rest.g, s.rest.b);
  cairo_pattern_add_color_stop_rgb(rest, 1, s.rest.r * 0.7, s.rest.g * 0.7, s.rest.b * 0.7);
  cairo_set_source(cr, rest);
  cairo_pattern_destroy(rest);
  cairo_rectangle(cr, restX, 28, 16, H - 56);
  cairo_fill(cr);
  c.verticalGradient(0, 1, s.trim, s.trim);
  cairo_rectangle(cr, restX + 44, 0, W - restX - 44, H);
  cairo_fill(cr);
  c.setColour(s.trimEdge);
  cairo_set_line_width(cr, 2);
  cairo_move_to(cr, restX + 45, 0);
  cairo_line_to(cr, restX + 45, H);
  cairo_stroke(cr);

  Rgba silk = rgb(0xf7f4ec, 0.55);
  for (int i = 0; i < kStringCount; ++i) {
    double y = boardY(i), left = boardX(xianGeometry[i].left);
    double w = stringThickness(i) * 0.6;
    // String tails: from the rest to the peg on the left, to the pin on the right.
    c.setColour(silk);
    cairo_set_line_width(cr, w);
    cairo_move_to(cr, left - 38, y);
    cairo_line_to(cr, left, y);
    cairo_move_to(cr, restX + 16, y);
    cairo_line_to(cr, restX + 36, y);
    cairo_stroke(cr);
    for (double px : {left - 38, restX + 36}) {
      c.circle(px + 1.5, y + 2, 7.5, {0, 0, 0, 0.35});
      c.circle(px, y, 7.5, s.peg);
      c.circle(px, y, 5, s.trimEdge.darker(0.15));
      c.circle(px - 1.6, y - 1.6, 2, s.trimEdge.lighter(0.5));
    }
  }

  // Soft vignette so the edges sit back.
  cairo_pattern_t* v = cairo_pattern_create_radial(W / 2, H / 2, H * 0.35, W / 2, H / 2, H * 0.8);
  cairo_pattern_add_color_stop_rgba(v, 0, 0, 0, 0, 0);
  cairo_pattern_add_color_stop_rgba(v, 1, 0, 0, 0, 0.25);
  cairo_set_source(cr, v);
  cairo_paint(cr);
  cairo_pattern_destroy(v);
}

// One movable bridge seen from above: a slim ivory block across the string, with feet.
void drawBridge(Canvas& c, double x, double y, double thickness, const Palette& p) {
  cairo_t* cr = c.cr();
  const double h = 40, w = 12;
  cairo_save(cr);
  // Shadow falls down and to the right (light from the upper left).
  c.fillRoundedRect(x - w / 2 + 4, y - h / 2 + 5, w + 2, h, 5, {0, 0, 0, 0.28});
  c.fillRoundedRect(x - w / 2 + 2, y - h / 2 + 2, w + 2, h, 5, {0, 0, 0, 0.22});
  // Feet, then the body.
  Rgba ivory = p["bridge.ivory"], edge = p["bridge.edge"];
  c.fillRoundedRect(x - w / 2 - 3, y - h / 2, w + 6, 8, 3, ivory.darker(0.18));
  c.fillRoundedRect(x - w / 2 - 3, y + h / 2 - 8, w + 6, 8, 3, ivory.darker(0.18));
  cairo_pattern_t* body = cairo_pattern_create_linear(x - w / 2, 0, x + w / 2, 0);
  cairo_pattern_add_color_stop_rgb(body, 0, ivory.r, ivory.g, ivory.b);
  cairo_pattern_add_color_stop_rgb(body, 0.45, ivory.lighter(0.5).r, ivory.lighter(0.5).g, ivory.lighter(0.5).b);
  cairo_pattern_add_color_stop_rgb(body, 1, ivory.darker(0.22).r, ivory.darker(0.22).g, ivory.darker(0.22).b);
  c.roundedRect(x - w / 2, y - h / 2 + 2, w, h - 4, 4);
  cairo_set_source(cr, body);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(body);
  c.setColour(edge);
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  // The string crossing the bridge's crest.
  c.setColour({0, 0, 0, 0.3});
  cairo_rectangle(cr, x - w / 2 - 1, y - thickness / 2 + 1.5, w + 2, thickness);
  cairo_fill(cr);
  c.setColour(p["silk"]);
  cairo_rectangle(cr, x - w / 2 - 1, y - thickness / 2, w + 2, thickness);
  cairo_fill(cr);
  cairo_restore(cr);
}

// One string part: a near-white line centred in the picture, with its shadow below.
void drawStringPart(Canvas& c, int i, const Palette& p) {
  cairo_t* cr = c.cr();
  const double t = stringThickness(i);
  const double mid = c.height() / 2.0;
  const double W = c.width();
  c.setColour({0, 0, 0, 0.16});
  cairo_rectangle(cr, 0, mid - t / 2 + 2.0, W, t + 1.5);
  cairo_fill(cr);
  c.setColour({0, 0, 0, 0.22});
  cairo_rectangle(cr, 0, mid - t / 2 + 1.5, W, t);
  cairo_fill(cr);
  // Every degree-5 string (the fourth of each group of five) is a pale green one.
  Rgba core = i % 5 == 3 ? p["silk.green"] : p["silk"];
  Rgba edge = i % 5 == 3 ? p["silk.green"].darker(0.12) : p["silk.edge"];
  cairo_pattern_t* g = cairo_pattern_create_linear(0, mid - t / 2, 0, mid + t / 2);
  cairo_pattern_add_color_stop_rgb(g, 0, edge.r, edge.g, edge.b);
  cairo_pattern_add_color_stop_rgb(g, 0.35, 1, 1, 1);
  cairo_pattern_add_color_stop_rgb(g, 0.6, core.r, core.g, core.b);
  cairo_pattern_add_color_stop_rgb(g, 1, edge.darker(0.1).r, edge.darker(0.1).g, edge.darker(0.1).b);
  cairo_set_source(cr, g);
  cairo_rectangle(cr, 0, mid - t / 2, W, t);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  // The lower strings are wound: a faint diagonal winding texture.
  if (i < 12) {
    c.setColour(edge.darker(0.25).withAlpha(0.35));
    cairo_set_line_width(cr, 0.7);
    for (double x = 0; x < W; x += 2.5) {
      cairo_move_to(cr, x, mid - t / 2);
      cairo_line_to(cr, x + t * 0.6, mid + t / 2);
    }
    cairo_stroke(cr);
  }
}

void drawScrollStrip(Canvas& c, const Skin& s, const Palette& p) {
  cairo_t* cr = c.cr();
  const double W = c.width(), H = c.height();
  c.verticalGradient(0, H, s.trim.lighter(0.08), s.trim.darker(0.15));
  cairo_rectangle(cr, 0, 0, W, H);
  cairo_fill(cr);
  c.fillRoundedRect(5, 4, W - 10, H - 8, 6, s.stripInset);
  c.strokeRoundedRect(5, 4, W - 10, H - 8, 6, 1.2, s.trimEdge);
  // A miniature of the board: strings, the bridge line and the two rests.
  auto sy = [&](int i) { return 12 + (H - 24) * (xianY[i] - 32) / double(721 - 32); };
  auto sx = [&](double t) { return 9 + (W - 18) * (boardX(t) - 100) / (boardX(kStringRightX) - 100); };
  for (int i = 0; i < kStringCount; ++i) {
    c.setColour(p["silk"].withAlpha(0.85));
    cairo_set_line_width(cr, 0.6);
    cairo_move_to(cr, sx(xianGeometry[i].left), sy(i));
    cairo_line_to(cr, sx(kStringRightX), sy(i));
    cairo_stroke(cr);
    c.setColour(p["bridge.ivory"]);
    cairo_rectangle(cr, sx(xianGeometry[i].bridge) - 1, sy(i) - 1.5, 2, 3);
    cairo_fill(cr);
  }
  c.setColour(s.rest);
  cairo_set_line_width(cr, 1.5);
  cairo_move_to(cr, sx(kStringRightX) + 1, 8);
  cairo_line_to(cr, sx(kStringRightX) + 1, H - 8);
  cairo_stroke(cr);
}

void drawScrollThumb(Canvas& c, const Palette& p) {
  const double W = c.width(), H = c.height();
  Rgba gold = p["red.gold"];
  c.fillRoundedRect(3, 2, W - 6, H - 4, 9, {1, 1, 1, 0.16});
  c.strokeRoundedRect(3, 2, W - 6, H - 4, 9, 3, gold);
  c.strokeRoundedRect(6.5, 5.5, W - 13, H - 11, 6, 1, gold.lighter(0.5).withAlpha(0.7));
  // Grip ridges in the middle.
  for (int k = -1; k <= 1; ++k) {
    c.fillRoundedRect(W / 2 - 12, H / 2 + k * 8 - 1.5, 24, 3, 1.5, gold.darker(0.3));
    c.fillRoundedRect(W / 2 - 12, H / 2 + k * 8 - 2.5, 24, 2, 1, gold.lighter(0.4));
  }
}

}  // namespace

void makeBoardPictures(Context& ctx) {
  const Palette& p = ctx.palette;
  const Skin skins[2] = {redSkin(p), modernSkin(p)};
  unsigned seed = 11;
  for (const Skin& s : skins) {
    Canvas& bg = ctx.out.add(kFolder, s.prefix + "_bg_iphone-hd.jpg", kBoardWidth, kBoardHeight);
    drawSoundboard(bg, s, seed++, ctx.texts);
  }

  Canvas& top = ctx.out.add(kFolder, "top_iphone-hd.png", kBoardWidth, kBoardHeight);
  for (int i = 0; i < kStringCount; ++i)
    drawBridge(top, boardX(xianGeometry[i].bridge), boardY(i), stringThickness(i), p);

  char name[64];
  for (int n = 1; n <= kStringCount; ++n) {
    const int i = kStringCount - n;
    const XianSpan& e = xianGeometry[i];
    std::snprintf(name, sizeof name, "line_red_%dL_iphone-hd.png", n);
    drawStringPart(ctx.out.add(kFolder, name, (e.bridge - e.left) * 2, kStringPictureHeight), i, p);
    std::snprintf(name, sizeof name, "line_red_%dR_iphone-hd.png", n);
    drawStringPart(ctx.out.add(kFolder, name, (e.right - e.bridge) * 2, kStringPictureHeight), i, p);
  }

  for (const Skin& s : skins) drawScrollStrip(ctx.out.add(kFolder, s.prefix + "_scroll_bg-hd.png", 52, 320), s, p);
  drawScrollThumb(ctx.out.add(kFolder, "scroll-hd.png", 52, 104), p);

  Canvas& spark = ctx.out.add(kFolder, "spark_ipad.png", 24, 24);
  spark.radialGlow(12, 12, 12, p["glow.white"], p["glow.gold"].withAlpha(0));
  spark.radialGlow(12, 12, 5, p["glow.white"], p["glow.white"].withAlpha(0.2));

  Canvas& yan = ctx.out.add(kFolder, "yan_ipad.png", 80, 80);
  cairo_t* cr = yan.cr();
  cairo_pattern_t* ring = cairo_pattern_create_radial(40, 40, 18, 40, 40, 40);
  Rgba gold = p["glow.gold"];
  cairo_pattern_add_color_stop_rgba(ring, 0, gold.r, gold.g, gold.b, 0);
  cairo_pattern_add_color_stop_rgba(ring, 0.55, gold.r, gold.g, gold.b, 0.55);
  cairo_pattern_add_color_stop_rgba(ring, 0.7, 1, 1, 0.95, 1);
  cairo_pattern_add_color_stop_rgba(ring, 0.82, gold.r, gold.g, gold.b, 0.5);
  cairo_pattern_add_color_stop_rgba(ring, 1, gold.r, gold.g, gold.b, 0);
  cairo_set_source(cr, ring);
  cairo_paint(cr);
  cairo_pattern_destroy(ring);
  // Dark edges on both sides of the bright circle, so the ring shows on the modern skin's light wood
  // as well as on the red lacquer.
  yan.setColour(p["red.lacquer.dark"].withAlpha(0.8));
  cairo_set_line_width(cr, 2.5);
  for (double r : {28.5, 38.0}) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, 40, 40, r, 0, 2 * M_PI);
  }
  cairo_stroke(cr);
}

}  // namespace pictures
