// Help scene pictures: page background and navigation buttons, the techniques page (heading,
// introduction, hand diagrams) and the settings rows (headings, buttons, keys, skin thumbnails).
#include "BoardGeometry.h"
#include "Generators.h"
#include "Scenery.h"

#include <cmath>

namespace pictures {

namespace {

const char* const kFolder = "Pic_Res/iPhone/help";

// A settings button; the chosen look (disabled, cannot be pressed again) is filled lacquer.
void optionButton(Canvas& c, const Palette& p, const std::string& text, bool chosen) {
  const double W = c.width(), H = c.height();
  ButtonLook look =
      chosen ? ButtonLook{p["red.lacquer.light"], p["red.lacquer.dark"], p["red.gold"], p["red.gold"].lighter(0.4)}
             : ButtonLook{p["paper"], p["paper.dark"], p["red.lacquer"], p["red.lacquer"]};
  drawPlaque(c, 2, 1, W - 4, H - 5, look, 12);
  if (chosen) {
    cairo_t* cr = c.cr();
    c.setColour(look.text);
    cairo_set_line_width(cr, 2.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, 12, H / 2 - 2);
    cairo_line_to(cr, 17, H / 2 + 4);
    cairo_line_to(cr, 26, H / 2 - 8);
    cairo_stroke(cr);
    c.drawTextCentred(text, W / 2 + 8, H / 2 - 2, kai(H * 0.46, look.text));
  } else {
    c.drawTextCentred(text, W / 2, H / 2 - 2, kai(H * 0.46, look.text));
  }
}

void arrowButton(Canvas& c, const Palette& p, const std::string& text, bool pointsRight) {
  const double W = c.width(), H = c.height();
  drawPlaque(c, 2, 1, W - 4, H - 5, {p["red.lacquer.light"], p["red.lacquer.dark"], p["red.gold"], p["paper"]},
             H * 0.4);
  cairo_t* cr = c.cr();
  double ax = pointsRight ? W - 24 : 24, dir = pointsRight ? 1 : -1;
  cairo_move_to(cr, ax + dir * 8, H / 2 - 2);
  cairo_line_to(cr, ax - dir * 6, H / 2 - 12);
  cairo_line_to(cr, ax - dir * 6, H / 2 + 8);
  cairo_close_path(cr);
  c.setColour(p["red.gold"]);
  cairo_fill(cr);
  c.drawTextCentred(text, W / 2 - dir * 10, H / 2 - 2, kai(H * 0.42, p["paper"]));
}

// A fingertip seen from above, pointing down-left at (x, y).
void paintFinger(Canvas& c, double x, double y, double angle, const Palette& p) {
  cairo_t* cr = c.cr();
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, angle);
  c.fillRoundedRect(-13 + 3, -8 + 4, 26, 90, 13, {0, 0, 0, 0.2});
  c.fillRoundedRect(-13, -8, 26, 90, 13, rgb(0xf2c9a4));
  c.strokeRoundedRect(-13, -8, 26, 90, 13, 1.5, rgb(0xb07a55));
  c.fillRoundedRect(-8, -4, 16, 20, 7, rgb(0xfbe6da));
  c.strokeRoundedRect(-8, -4, 16, 20, 7, 1, rgb(0xc99a7c));
  // A pick taped to the fingertip, as guzheng players wear.
  c.fillRoundedRect(-6, -14, 12, 14, 5, p["bridge.ivory"].withAlpha(0.9));
  cairo_restore(cr);
}

void paintArrow(Canvas& c, double x0, double y0, double x1, double y1, const Rgba& colour, bool both) {
  cairo_t* cr = c.cr();
  c.setColour(colour);
  cairo_set_line_width(cr, 3);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
  auto head = [&](double xa, double ya, double xb, double yb) {
    double a = std::atan2(yb - ya, xb - xa);
    cairo_move_to(cr, xb, yb);
    cairo_line_to(cr, xb - 12 * std::cos(a - 0.45), yb - 12 * std::sin(a - 0.45));
    cairo_line_to(cr, xb - 12 * std::cos(a + 0.45), yb - 12 * std::sin(a + 0.45));
    cairo_close_path(cr);
    cairo_fill(cr);
  };
  head(x0, y0, x1, y1);
  if (both) head(x1, y1, x0, y0);
}

// One technique panel of the hand-diagram page: strings with a bridge, the finger, arrows.
void paintTechnique(Canvas& c, double top, int which, const std::string& title, const std::string& text,
                    const Palette& p) {
  cairo_t* cr = c.cr();
  const double h = 180, dx = 30, dw = 380;
  c.fillRoundedRect(14, top + 8, c.width() - 28, h - 16, 14, p["paper"].withAlpha(0.85));
  c.strokeRoundedRect(14, top + 8, c.width() - 28, h - 16, 14, 1.5, p["red.gold"].darker(0.2));
  // The diagram: five strings, the bridges on a slant, left part shaded as the pressing area.
  c.fillRoundedRect(dx, top + 22, dw, h - 44, 8, p["red.lacquer"]);
  for (int k = 0; k < 5; ++k) {
    double y = top + 40 + k * 25;
    c.setColour(p["silk"]);
    cairo_set_line_width(cr, 2.6 - k * 0.3);
    cairo_move_to(cr, dx + 10, y);
    cairo_line_to(cr, dx + dw - 10, y);
    cairo_stroke(cr);
    c.fillRoundedRect(dx + 120 + k * 14 - 3, y - 8, 6, 16, 2, p["bridge.ivory"]);
  }
  const Rgba arrow = p["glow.gold"];
  cairo_save(cr);
  c.roundedRect(dx, top + 22, dw, h - 44, 8);
  cairo_clip(cr);
  switch (which) {
    case 0:  // pluck: a short stroke across one string on the right part
      paintFinger(c, dx + 262, top + 64, -0.5, p);
      paintArrow(c, dx + 240, top + 72, dx + 240, top + 108, arrow, false);
      break;
    case 1:  // glissando: one sweep across all strings
      paintFinger(c, dx + 228, top + 30, -0.6, p);
      paintArrow(c, dx + 200, top + 36, dx + 260, top + 150, arrow, false);
      break;
    case 2:  // press: left hand presses left of the bridge while the right hand plucks
      c.circle(dx + 70, top + 90, 16, arrow.withAlpha(0.35));
      c.circle(dx + 70, top + 90, 8, arrow.withAlpha(0.7));
      paintFinger(c, dx + 70, top + 90, -0.3, p);
      paintFinger(c, dx + 282, top + 66, -0.5, p);
      paintArrow(c, dx + 260, top + 74, dx + 260, top + 108, arrow, false);
      break;
    case 3: {  // resting finger: a finger lies on the string, softening then damping it
      paintFinger(c, dx + 250, top + 90, -1.2, p);
      c.setColour(arrow);
      cairo_set_line_width(cr, 2.5);
      cairo_move_to(cr, dx + 300, top + 80);
      for (int k = 0; k < 4; ++k)
        cairo_curve_to(cr, dx + 308 + k * 16, top + 72, dx + 312 + k * 16, top + 88, dx + 316 + k * 16, top + 80);
      cairo_stroke(cr);
      break;
    }
    default:  // tremolo: rapid back-and-forth along one string
      paintFinger(c, dx + 280, top + 58, -0.4, p);
      paintArrow(c, dx + 220, top + 50, dx + 340, top + 50, arrow, true);
      break;
  }
  cairo_restore(cr);
  c.drawText(title, dx + dw + 30, top + 26, [&] {
    TextStyle t = kai(32, p["red.lacquer"]);
    t.align = Align::Left;
    return t;
  }());
  TextStyle body;
  body.family = kSansFamily;
  body.pixelSize = 19;
  body.colour = p["ink"];
  body.align = Align::Left;
  body.wrapWidth = c.width() - (dx + dw + 30) - 34;
  body.lineSpacing = 1.25;
  c.drawText(text, dx + dw + 30, top + 72, body);
}

void paintThumbnail(Canvas& c, const Canvas& board, const Palette& p) {
  cairo_t* cr = c.cr();
  const double W = c.width(), H = c.height();
  const double s = (W - 8) / kBoardWidth;
  const double cropTop = kBoardHeight * s / 2 - (H - 8) / 2;  // the middle of the board
  cairo_save(cr);
  c.roundedRect(4, 4, W - 8, H - 8, 6);
  cairo_clip(cr);
  cairo_translate(cr, 4, 4 - cropTop);
  cairo_scale(cr, s, s);
  cairo_set_source_surface(cr, board.surface(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  for (int i = 0; i < kStringCount; ++i) {
    c.setColour(p["silk"]);
    cairo_set_line_width(cr, 4);
    cairo_move_to(cr, boardX(xianGeometry[i].left), boardY(i));
    cairo_line_to(cr, boardX(kStringRightX), boardY(i));
    cairo_stroke(cr);
    c.fillRoundedRect(boardX(xianGeometry[i].bridge) - 8, boardY(i) - 18, 16, 36, 5, p["bridge.ivory"]);
  }
  cairo_restore(cr);
  c.strokeRoundedRect(3, 3, W - 6, H - 6, 7, 2, p["ink"].withAlpha(0.7));
}

}  // namespace

void makeHelpPictures(Context& ctx) {
  const Palette& p = ctx.palette;
  const Texts& texts = ctx.texts;

  Canvas& bg = ctx.out.add(kFolder, "help_land_iphone-hd.png", 1136, 640);
  Random rnd(401);
  paintPaper(bg, rnd, p["paper"], p["paper.dark"]);
  paintMountains(bg, rnd, 680, 120, p["ink"].withAlpha(0.1), 0.6);
  bg.strokeRoundedRect(8, 8, 1120, 624, 12, 3, p["red.lacquer"]);
  bg.strokeRoundedRect(15, 15, 1106, 610, 8, 1, p["red.gold"].darker(0.2));
  // The same paper's bottom band: laid over a page's content that scrolls under the page buttons.
  constexpr int kFooterHeight = 96;
  Canvas& footer = ctx.out.add(kFolder, "help_footer_iphone-hd.png", 1136, kFooterHeight);
  cairo_surface_flush(bg.surface());
  cairo_set_source_surface(footer.cr(), bg.surface(), 0, -(640 - kFooterHeight));
  cairo_paint(footer.cr());

  Canvas& back = ctx.out.add(kFolder, "help_back_iphone-hd.png", 80, 80);
  back.circle(41, 43, 34, {0, 0, 0, 0.3});
  back.circle(40, 40, 34, p["red.lacquer"]);
  back.setColour(p["red.gold"]);
  cairo_set_line_width(back.cr(), 2.5);
  cairo_arc(back.cr(), 40, 40, 31, 0, 2 * M_PI);
  cairo_stroke(back.cr());
  back.drawTextCentred("返回", 40, 40, kai(24, p["paper"]));
  arrowButton(ctx.out.add(kFolder, "help_next_iphone-hd.png", 150, 60), p, "下一页", true);
  arrowButton(ctx.out.add(kFolder, "help_previous_iphone-hd.png", 150, 60), p, "上一页", false);

  // Techniques page: heading at y 70, introduction at 230, the hand diagrams at 820 (tall
  // enough to scroll up to 680 points).
  drawBanner(ctx.out.add(kFolder, "tech_iphone-hd.png", 420, 64), "演奏技法", p);
  Canvas& intro = ctx.out.add(kFolder, "introduce_iphone-hd.png", 900, 180);
  intro.fillRoundedRect(2, 2, 896, 176, 14, p["paper"].withAlpha(0.9));
  intro.strokeRoundedRect(3, 3, 894, 174, 13, 2, p["red.lacquer"]);
  drawSeal(intro, 60, 90, 76, "古筝", p["seal"]);
  TextStyle body;
  body.family = kSansFamily;
  body.pixelSize = 21;
  body.colour = p["ink"];
  body.align = Align::Left;
  body.wrapWidth = 770;
  body.lineSpacing = 1.3;
  intro.drawText(texts["introduce"], 112, 20, body);

  Canvas& zhifa = ctx.out.add(kFolder, "zhifa_iphone-hd.png", 900, 960);
  const char* const keys[5] = {"pluck", "glissando", "press", "rest", "tremolo"};
  for (int k = 0; k < 5; ++k) {
    std::vector<std::string> lines = texts.lines(std::string("zhifa.") + keys[k]);
    std::string rest;
    for (size_t n = 1; n < lines.size(); ++n) rest += (n > 1 ? "\n" : "") + lines[n];
    paintTechnique(zhifa, 20 + k * 186, k, lines.empty() ? "" : lines[0], rest, p);
  }

  // Settings rows.
  const struct {
    const char* name;
    const char* text;
  } headings[] = {{"dingxian_iphone-hd.png", "定弦"},
                  {"skill_iphone-hd.png", "技巧"},
                  {"yinse_iphone-hd.png", "音色"},
                  {"zither_iphone-hd.png", "皮肤"},
                  {"huamian_iphone-hd.png", "画面"}};
  for (const auto& h : headings) drawBanner(ctx.out.add(kFolder, h.name, 120, 52), h.text, p);
  optionButton(ctx.out.add(kFolder, "help_jiangdiao_iphone-hd.png", 104, 50), p, "降调 ▼", false);
  optionButton(ctx.out.add(kFolder, "help_shengdiao_iphone-hd.png", 104, 50), p, "升调 ▲", false);
  optionButton(ctx.out.add(kFolder, "help_tuner_iphone-hd.png", 104, 50), p, "调音", false);
  const struct {
    const char* stem;
    const char* text;
  } options[] = {{"turnon", "开"},    {"turnoff", "关"},  {"biaozhun", "标准"},
                 {"yuanrun", "圆润"}, {"lashen", "拉伸"}, {"yuanbili", "原比例"}};
  for (const auto& o : options) {
    optionButton(ctx.out.add(kFolder, std::string(o.stem) + "1_iphone-hd.png", 104, 50), p, o.text, false);
    optionButton(ctx.out.add(kFolder, std::string(o.stem) + "2_iphone-hd.png", 104, 50), p, o.text, true);
  }
  const char* const keyNames[7] = {"1=D", "1=G", "1=C", "1=F", "1=♭B", "1=A", "1=E"};
  for (int k = 0; k < 7; ++k) {
    char name[40];
    std::snprintf(name, sizeof name, "minor_%d_iphone-hd.png", k + 1);
    Canvas& c = ctx.out.add(kFolder, name, 200, 96);
    drawPlaque(c, 2, 2, 196, 88, {p["paper"], p["paper.dark"], p["red.gold"].darker(0.1), p["ink"]}, 16);
    TextStyle t;
    t.family = kSansFamily;
    t.pixelSize = 48;
    t.bold = true;
    t.colour = p["red.lacquer"];
    c.drawInkCentred(keyNames[k], 100, 46, t);
  }
  paintThumbnail(ctx.out.add(kFolder, "redmini_iphone-hd.png", 120, 72), ctx.out.get("red_bg_iphone-hd.jpg"), p);
  paintThumbnail(ctx.out.add(kFolder, "xiandaimini_iphone-hd.png", 120, 72), ctx.out.get("xiandai_bg_iphone-hd.jpg"),
                 p);
  Canvas& sel = ctx.out.add(kFolder, "selected_iphone-hd.png", 132, 84);
  sel.strokeRoundedRect(3, 3, 126, 78, 10, 4, p["glow.gold"]);
  sel.strokeRoundedRect(1, 1, 130, 82, 11, 1.5, p["red.lacquer"]);
  sel.circle(114, 66, 14, p["red.lacquer"]);
  sel.setColour(p["glow.white"]);
  cairo_set_line_width(sel.cr(), 3);
  cairo_set_line_cap(sel.cr(), CAIRO_LINE_CAP_ROUND);
  cairo_move_to(sel.cr(), 107, 66);
  cairo_line_to(sel.cr(), 112, 72);
  cairo_line_to(sel.cr(), 121, 60);
  cairo_stroke(sel.cr());
}

}  // namespace pictures
