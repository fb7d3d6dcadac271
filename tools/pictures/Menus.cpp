// Buttons of the instrument scene: the side column (video, more, record / finish, clock), the
// more pop-up of each skin with its three buttons, the NEW badge and the stop-lesson tab.
#include "Generators.h"

#include <cmath>

#include "Scenery.h"

namespace pictures {

namespace {

const char* const kFolder = "Pic_Res/btn";

enum class Icon { RecordDot, Finish, More, Video, Song, Help, Tuner, Stop };

void drawIcon(Canvas& c, Icon icon, double cx, double cy, double size, const Rgba& ink, const Palette& p) {
  cairo_t* cr = c.cr();
  const double s = size;
  switch (icon) {
    case Icon::RecordDot:
      c.circle(cx, cy, s * 0.42, p["glow.white"].withAlpha(0.9));
      c.circle(cx, cy, s * 0.32, rgb(0xd81e10));
      c.circle(cx - s * 0.1, cy - s * 0.1, s * 0.09, rgb(0xff8a7a, 0.8));
      break;
    case Icon::Finish:
      c.circle(cx, cy, s * 0.42, p["glow.white"].withAlpha(0.9));
      c.fillRoundedRect(cx - s * 0.2, cy - s * 0.2, s * 0.4, s * 0.4, s * 0.06, rgb(0xc0150c));
      break;
    case Icon::More:
      for (int k = -1; k <= 1; ++k) c.circle(cx + k * s * 0.3, cy, s * 0.11, ink);
      break;
    case Icon::Video:
      c.strokeRoundedRect(cx - s * 0.45, cy - s * 0.32, s * 0.9, s * 0.64, s * 0.1, s * 0.07, ink);
      cairo_move_to(cr, cx - s * 0.12, cy - s * 0.18);
      cairo_line_to(cr, cx + s * 0.2, cy);
      cairo_line_to(cr, cx - s * 0.12, cy + s * 0.18);
      cairo_close_path(cr);
      c.setColour(ink);
      cairo_fill(cr);
      break;
    case Icon::Song: {  // a scroll of music with a note on it
      c.strokeRoundedRect(cx - s * 0.34, cy - s * 0.42, s * 0.68, s * 0.84, s * 0.08, s * 0.06, ink);
      c.circle(cx - s * 0.06, cy + s * 0.16, s * 0.12, ink);
      c.setColour(ink);
      cairo_set_line_width(cr, s * 0.06);
      cairo_move_to(cr, cx + s * 0.05, cy + s * 0.16);
      cairo_line_to(cr, cx + s * 0.05, cy - s * 0.24);
      cairo_line_to(cr, cx + s * 0.2, cy - s * 0.14);
      cairo_stroke(cr);
      break;
    }
    case Icon::Help: {
      c.setColour(ink);
      cairo_set_line_width(cr, s * 0.07);
      cairo_arc(cr, cx, cy, s * 0.42, 0, 2 * M_PI);
      cairo_stroke(cr);
      TextStyle q;
      q.family = kSansFamily;
      q.pixelSize = s * 0.6;
      q.bold = true;
      q.colour = ink;
      c.drawInkCentred("?", cx, cy, q);
      break;
    }
    case Icon::Tuner: {  // a tuning fork over a short arc of a scale
      c.setColour(ink);
      cairo_set_line_width(cr, s * 0.07);
      cairo_move_to(cr, cx - s * 0.14, cy - s * 0.42);
      cairo_line_to(cr, cx - s * 0.14, cy - s * 0.02);
      cairo_arc_negative(cr, cx, cy - s * 0.02, s * 0.14, M_PI, 0);
      cairo_line_to(cr, cx + s * 0.14, cy - s * 0.42);
      cairo_move_to(cr, cx, cy + s * 0.12);
      cairo_line_to(cr, cx, cy + s * 0.42);
      cairo_stroke(cr);
      break;
    }
    case Icon::Stop:
      c.fillRoundedRect(cx - s * 0.3, cy - s * 0.3, s * 0.6, s * 0.6, s * 0.08, ink);
      break;
  }
}

ButtonLook lacquerLook(const Palette& p) {
  return {p["red.lacquer.light"], p["red.lacquer.dark"], p["red.gold"], p["red.gold"]};
}

// A round side-column button: lacquer medallion with gold rims, icon above its caption.
void sideButton(Context& ctx, const std::string& name, Icon icon, const std::string& caption) {
  const Palette& p = ctx.palette;
  Canvas& c = ctx.out.add(kFolder, name, 88, 88);
  c.circle(45, 47, 41, {0, 0, 0, 0.35});
  cairo_t* cr = c.cr();
  cairo_pattern_t* face = cairo_pattern_create_radial(36, 30, 4, 44, 44, 42);
  Rgba a = p["red.lacquer.light"], b = p["red.lacquer.dark"];
  cairo_pattern_add_color_stop_rgb(face, 0, a.r, a.g, a.b);
  cairo_pattern_add_color_stop_rgb(face, 1, b.r, b.g, b.b);
  cairo_arc(cr, 44, 44, 41, 0, 2 * M_PI);
  cairo_set_source(cr, face);
  cairo_fill(cr);
  cairo_pattern_destroy(face);
  Rgba gold = p["red.gold"];
  c.setColour(gold);
  cairo_set_line_width(cr, 2.5);
  cairo_arc(cr, 44, 44, 39.5, 0, 2 * M_PI);
  cairo_stroke(cr);
  c.setColour(gold.withAlpha(0.6));
  cairo_set_line_width(cr, 1);
  cairo_arc(cr, 44, 44, 35, 0, 2 * M_PI);
  cairo_stroke(cr);
  drawIcon(c, icon, 44, 34, 30, gold.lighter(0.3), p);
  TextStyle t;
  t.family = kSansFamily;
  t.pixelSize = 16;
  t.bold = true;
  t.colour = gold.lighter(0.45);
  c.drawTextCentred(caption, 44, 63, t);
}

void popupBackground(Context& ctx, const std::string& name, const ButtonLook& look, const Rgba& title) {
  // 170 high: the scene puts the buttons at its middle, y 85, 140 apart from x 260.
  Canvas& c = ctx.out.add(kFolder, name, 620, 170);
  cairo_t* cr = c.cr();
  // Panel with a small pointer on its left edge, towards the more button.
  const double x = 14, y = 4, w = 602, h = 160;
  c.fillRoundedRect(x + 2, y + 4, w, h, 16, {0, 0, 0, 0.35});
  c.roundedRect(x, y, w, h, 16);
  cairo_move_to(cr, x + 1, y + h / 2 - 14);
  cairo_line_to(cr, 1, y + h / 2);
  cairo_line_to(cr, x + 1, y + h / 2 + 14);
  cairo_close_path(cr);
  c.verticalGradient(y, y + h, look.face, look.faceDark);
  cairo_fill(cr);
  c.strokeRoundedRect(x + 4, y + 4, w - 8, h - 8, 12, 2, look.rim);
  c.strokeRoundedRect(x + 9, y + 9, w - 18, h - 18, 8, 0.8, look.rim.withAlpha(0.6));
  TextStyle t;
  t.family = kKaiFamily;
  t.pixelSize = 40;
  t.bold = true;
  t.colour = title;
  c.drawTextCentred("更多", 110, y + h / 2, t);
  c.setColour(look.rim.withAlpha(0.7));
  cairo_set_line_width(cr, 1.2);
  cairo_move_to(cr, 186, y + 24);
  cairo_line_to(cr, 186, y + h - 24);
  cairo_stroke(cr);
}

// A button of the pop-up: dark plaque, gold icon and caption; fits 140 apart inside the 170-high panel.
void popupButton(Context& ctx, const std::string& name, Icon icon, const std::string& caption) {
  const Palette& p = ctx.palette;
  Canvas& c = ctx.out.add(kFolder, name, 112, 96);
  ButtonLook look{p["red.lacquer"].darker(0.35), p["red.lacquer.dark"].darker(0.4), p["red.gold"], p["red.gold"]};
  drawPlaque(c, 3, 2, 106, 88, look, 14);
  drawIcon(c, icon, 56, 34, 34, p["red.gold"].lighter(0.2), p);
  TextStyle t;
  t.family = kSansFamily;
  t.pixelSize = 18;
  t.bold = true;
  t.colour = p["red.gold"].lighter(0.45);
  c.drawTextCentred(caption, 56, 70, t);
}

}  // namespace

void makeMenuPictures(Context& ctx) {
  const Palette& p = ctx.palette;
  sideButton(ctx, "btn_replay_iphone@2x.png", Icon::RecordDot, "录音");
  sideButton(ctx, "btn_finish_iphone@2x.png", Icon::Finish, "完成");
  sideButton(ctx, "btn_more_iphone@2x.png", Icon::More, "更多");
  sideButton(ctx, "btn_video_teach.png", Icon::Video, "视频");

  Canvas& badge = ctx.out.add(kFolder, "btn_new_teach.png", 46, 24);
  badge.fillRoundedRect(1, 2, 44, 21, 10.5, {0, 0, 0, 0.3});
  badge.fillRoundedRect(1, 1, 44, 20, 10, rgb(0xf03a22));
  badge.strokeRoundedRect(1.5, 1.5, 43, 19, 9.5, 1.2, rgb(0xffffff, 0.9));
  TextStyle nt;
  nt.family = kSansFamily;
  nt.pixelSize = 13;
  nt.bold = true;
  nt.colour = rgb(0xffffff);
  badge.drawInkCentred("NEW", 23, 11, nt);

  Canvas& clock = ctx.out.add(kFolder, "pic_luyin_bg_iphone@2x.png", 96, 34);
  clock.fillRoundedRect(1, 2, 94, 31, 15, {0, 0, 0, 0.3});
  clock.fillRoundedRect(1, 1, 94, 30, 15, p["ink"].withAlpha(0.85));
  clock.strokeRoundedRect(2, 2, 92, 28, 14, 1.5, p["red.gold"]);
  clock.circle(16, 16, 4.5, rgb(0xe8321e));

  popupBackground(ctx, "bg_more_iphone@2x.png", lacquerLook(p), p["red.gold"].lighter(0.3));
  popupBackground(ctx, "bg_more1_iphone@2x.png",
                  {p["modern.wood.light"], p["modern.wood"], p["modern.trim"], p["modern.trim"]}, p["modern.trim"]);
  popupButton(ctx, "btn_song_iphone@2x.png", Icon::Song, "曲库");
  popupButton(ctx, "btn_helpinfo_iphone@2x.png", Icon::Help, "帮助");
  popupButton(ctx, "btn_tuner_iphone@2x.png", Icon::Tuner, "调音");

  // The stop-lesson tab sits against the window's left edge, in the border left of every string's
  // peg: square left side, rounded right side, the icon above the two characters written downwards.
  Canvas& stop = ctx.out.add(kFolder, "btn_jieshu_1_ipad.png", 54, 132);
  cairo_t* cr = stop.cr();
  stop.fillRoundedRect(-20, 4, 72, 126, 14, {0, 0, 0, 0.35});
  stop.roundedRect(-20, 2, 70, 126, 14);
  stop.verticalGradient(2, 128, p["red.lacquer.light"], p["red.lacquer.dark"]);
  cairo_fill(cr);
  stop.strokeRoundedRect(-20, 6, 66, 118, 11, 2, p["red.gold"]);
  drawIcon(stop, Icon::Stop, 25, 28, 26, p["red.gold"].lighter(0.3), p);
  paintVerticalText(stop, "结束", 25, 48, 28, p["red.gold"].lighter(0.4));  // x: the column's middle
}

}  // namespace pictures
