// Opening animation pictures: landscape and portrait backgrounds, the instrument drawing, the
// tagline, the two logos that cross-fade and the flying music note.
#include "Generators.h"
#include "Scenery.h"

#include <cmath>

namespace pictures {

namespace {

const char* const kFolder = "Pic_Res/Loading";

void paintBackdrop(Canvas& c, const Palette& p, unsigned seed) {
  Random rnd(seed);
  const double H = c.height();
  paintSky(c, p["paper"], p["sky.dusk"].lighter(0.55));
  paintSun(c, c.width() * 0.78, H * 0.3, std::min(c.width(), c.height()) * 0.07, p["seal"].withAlpha(0.85));
  paintMountains(c, rnd, H * 0.78, H * 0.25, p["ink"].withAlpha(0.18), 0.6);
  paintMist(c, H * 0.74, H * 0.12, {1, 1, 1, 0.7});
  paintMountains(c, rnd, H * 0.92, H * 0.16, p["ink"].withAlpha(0.4), 0.55);
  paintMountains(c, rnd, H * 1.02, H * 0.1, p["ink"].withAlpha(0.7), 0.5);
  // A lacquer frame with gold rule.
  c.strokeRoundedRect(10, 10, c.width() - 20, H - 20, 14, 3, p["red.lacquer"]);
  c.strokeRoundedRect(18, 18, c.width() - 36, H - 36, 10, 1, p["red.gold"].darker(0.2));
}

// The guzheng seen from the side and above: a long arched body with strings and bridges.
void paintInstrument(Canvas& c, const Palette& p) {
  cairo_t* cr = c.cr();
  const double W = c.width();
  auto body = [&](double dy) {
    cairo_move_to(cr, 20, 70 + dy);
    cairo_curve_to(cr, 200, 30 + dy, 560, 24 + dy, W - 20, 46 + dy);
    cairo_line_to(cr, W - 24, 84 + dy);
    cairo_curve_to(cr, 560, 66 + dy, 200, 72 + dy, 24, 104 + dy);
    cairo_close_path(cr);
  };
  body(10);
  c.setColour({0, 0, 0, 0.25});
  cairo_fill(cr);
  body(0);
  c.verticalGradient(24, 104, p["red.lacquer.light"], p["red.lacquer.dark"]);
  cairo_fill_preserve(cr);
  c.setColour(p["red.gold"]);
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
  // Strings follow the arch of the body; the bridges stand on a diagonal across them.
  auto bez = [](double a, double b, double cc, double d, double t) {
    double u = 1 - t;
    return u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * cc + t * t * t * d;
  };
  for (int k = 0; k < 13; ++k) {
    double off = 6 + k * 2.2;
    double y0 = 68 + off, y1 = 30 + off, y2 = 24 + off, y3 = 46 + off;
    c.setColour(p["silk"].withAlpha(0.9));
    cairo_set_line_width(cr, 1.3 - k * 0.05);
    cairo_move_to(cr, 40, y0);
    cairo_curve_to(cr, 210, y1, 560, y2, W - 40, y3);
    cairo_stroke(cr);
    double t = 0.22 + k * 0.035;
    double bx = bez(40, 210, 560, W - 40, t), by = bez(y0, y1, y2, y3, t);
    c.fillRoundedRect(bx - 2.5, by - 3, 5, 6, 1.5, p["bridge.ivory"]);
  }
}

void paintNote(Canvas& c, const Palette& p) {
  cairo_t* cr = c.cr();
  Rgba gold = p["red.gold"];
  auto shape = [&](double dx, double dy) {
    cairo_save(cr);
    cairo_translate(cr, 24 + dx, 50 + dy);
    cairo_rotate(cr, -0.35);
    cairo_scale(cr, 1.3, 0.95);
    cairo_arc(cr, 0, 0, 11, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_rectangle(cr, 34 + dx, 10 + dy, 5, 40);
    cairo_move_to(cr, 39 + dx, 10 + dy);
    cairo_curve_to(cr, 50 + dx, 18 + dy, 60 + dx, 24 + dy, 52 + dx, 40 + dy);
    cairo_curve_to(cr, 54 + dx, 28 + dy, 46 + dx, 24 + dy, 39 + dx, 22 + dy);
    cairo_close_path(cr);
  };
  shape(2, 3);
  c.setColour({0, 0, 0, 0.3});
  cairo_fill(cr);
  shape(0, 0);
  c.verticalGradient(8, 62, gold.lighter(0.4), gold.darker(0.25));
  cairo_fill_preserve(cr);
  c.setColour(p["red.lacquer.dark"]);
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
}

}  // namespace

void makeOpeningPictures(Context& ctx) {
  const Palette& p = ctx.palette;
  paintBackdrop(ctx.out.add(kFolder, "hbg_iphone-hd.png", 1136, 640), p, 201);
  paintBackdrop(ctx.out.add(kFolder, "sbg_iphone-hd.png", 640, 1136), p, 202);
  paintInstrument(ctx.out.add(kFolder, "wxp_iphone-hd.png", 760, 120), p);

  Canvas& txt = ctx.out.add(kFolder, "txt_iphone-hd.png", 640, 60);
  TextStyle t;
  t.family = kKaiFamily;
  t.pixelSize = 34;
  t.colour = p["ink"];
  t.shadow = {1, 1, 1, 0.6};
  t.shadowDx = 1;
  t.shadowDy = 1;
  txt.drawTextCentred(ctx.texts["opening.tagline"], 320, 30, t);

  // logo2 shows first and fades out as logo1, the title, fades in over it.
  Canvas& logo2 = ctx.out.add(kFolder, "logo2_iphone-hd.png", 420, 160);
  logo2.radialGlow(210, 80, 80, p["red.gold"].withAlpha(0.45), p["red.gold"].withAlpha(0));
  drawSeal(logo2, 210, 80, 118, "筝", p["seal"]);
  Canvas& logo1 = ctx.out.add(kFolder, "logo1_iphone-hd.png", 420, 160);
  TextStyle title;
  title.family = kKaiFamily;
  title.pixelSize = 104;
  title.bold = true;
  title.colour = p["ink"];
  title.shadow = p["red.gold"].withAlpha(0.6);
  title.shadowDx = 2;
  title.shadowDy = 3;
  logo1.drawInkCentred("古筝", 180, 80, title);
  drawSeal(logo1, 368, 96, 54, "指尖", p["seal"]);

  paintNote(ctx.out.add(kFolder, "yinfu_iphone-hd.png", 64, 64), p);
}

}  // namespace pictures
