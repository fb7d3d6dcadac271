// The ten famous-piece pictures (an ink-wash scene for each, its name in vertical calligraphy
// and a seal), the pieces heading and the FAQ picture.
#include "Generators.h"
#include "Scenery.h"

#include <cmath>
#include <functional>

namespace pictures {

namespace {

const char* const kFolder = "Pic_Res/iPad/shida";

void paintDrum(Canvas& c, double cx, double cy, double r, const Palette& p) {
  cairo_t* cr = c.cr();
  c.fillRoundedRect(cx - r, cy - r * 0.2, r * 2, r * 1.1, r * 0.2, p["seal"].darker(0.3));
  cairo_save(cr);
  cairo_translate(cr, cx, cy - r * 0.2);
  cairo_scale(cr, 1, 0.4);
  cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
  cairo_restore(cr);
  c.setColour(p["paper.dark"]);
  cairo_fill(cr);
  for (int k = 0; k < 12; ++k) {
    double a = k * M_PI / 11;
    c.circle(cx - std::cos(a) * r * 0.95, cy - r * 0.2 + std::sin(a) * r * 0.38 + 4, 2.2, p["red.gold"]);
  }
  c.setColour(p["ink"]);
  cairo_set_line_width(cr, 4);
  cairo_move_to(cr, cx + r * 0.3, cy - r * 1.2);
  cairo_line_to(cr, cx + r * 0.1, cy - r * 0.35);
  cairo_stroke(cr);
}

void paintRain(Canvas& c, Random& rnd, const Rgba& colour) {
  cairo_t* cr = c.cr();
  c.setColour(colour);
  cairo_set_line_width(cr, 1);
  for (int k = 0; k < 260; ++k) {
    double x = rnd.range(-60, c.width()), y = rnd.range(-20, c.height());
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + 12, y + 30);
  }
  cairo_stroke(cr);
}

void paintSnow(Canvas& c, Random& rnd) {
  for (int k = 0; k < 160; ++k)
    c.circle(rnd.range(0, c.width()), rnd.range(0, c.height()), rnd.range(0.8, 2.4), {1, 1, 1, rnd.range(0.5, 0.95)});
}

void paintWaterfall(Canvas& c, double x, double top, double bottom, double width) {
  cairo_t* cr = c.cr();
  c.verticalGradient(top, bottom, {1, 1, 1, 0.9}, {1, 1, 1, 0.5});
  cairo_move_to(cr, x - width / 2, top);
  cairo_curve_to(cr, x - width / 2 - 4, (top + bottom) / 2, x - width, bottom - 20, x - width, bottom);
  cairo_line_to(cr, x + width, bottom);
  cairo_curve_to(cr, x + width, bottom - 20, x + width / 2 + 4, (top + bottom) / 2, x + width / 2, top);
  cairo_close_path(cr);
  cairo_fill(cr);
}

struct Piece {
  const char* file;
  const char* name;  // drawn vertically at the right
  std::function<void(Canvas&, Random&, const Palette&)> scene;
};

}  // namespace

void makePiecePictures(Context& ctx) {
  const Palette& P = ctx.palette;
  const Rgba ink = P["ink"], paper = P["paper"];
  const Piece pieces[] = {
      {"yuzhou.png", "渔舟唱晚",
       [&](Canvas& c, Random& r, const Palette& p) {
         paintSky(c, p["sky.dusk"].lighter(0.3), p["sky.dusk"]);
         paintSun(c, 470, 150, 30, rgb(0xe0502c));
         paintMountains(c, r, 190, 70, ink.withAlpha(0.35), 0.55);
         paintMountains(c, r, 200, 40, ink.withAlpha(0.55), 0.6, 0, 380);
         paintWater(c, r, 196, p["sky.dusk"].darker(0.15), {1, 0.9, 0.7, 0.7});
         paintBoat(c, 150, 250, 1.1, ink, true);
         paintBoat(c, 300, 226, 0.65, ink.withAlpha(0.8), true);
         paintBoat(c, 400, 214, 0.4, ink.withAlpha(0.6), true);
         paintBirds(c, r, 330, 70, 60, 5, 9, ink.withAlpha(0.8));
       }},
      {"chushui.png", "出水莲",
       [&](Canvas& c, Random& r, const Palette& p) {
         paintSky(c, paper, p["water"].lighter(0.5));
         paintMist(c, 120, 80, {1, 1, 1, 0.6});
         paintWater(c, r, 170, p["water"].lighter(0.2), {1, 1, 1, 0.6});
         paintLotus(c, 220, 150, 1.5, rgb(0xe77a90), p["jade"]);
         paintLotus(c, 420, 190, 0.9, rgb(0xef9aaa), p["jade"].darker(0.1));
         paintLotus(c, 90, 215, 0.7, rgb(0xef9aaa), p["jade"].lighter(0.1));
       }},
      {"gaoshan.png", "高山流水",
       [&](Canvas& c, Random& r, const Palette& p) {
         paintSky(c, paper, paper.darker(0.08));
         paintMountains(c, r, 150, 130, ink.withAlpha(0.3), 0.6);
         paintMountains(c, r, 250, 180, ink.withAlpha(0.7), 0.55, 120, 560);
         paintWaterfall(c, 330, 110, 270, 14);
         paintMist(c, 230, 60, {1, 1, 1, 0.7});
         paintWater(c, r, 268, p["water"], {1, 1, 1, 0.7});
         paintPine(c, 90, 290, 150, ink);
       }},
      {"linchong.png", "林冲夜奔",
       [&](Canvas& c, Random& r, const Palette& p) {
         paintSky(c, p["sky.night"], p["sky.night"].lighter(0.25));
         paintSun(c, 430, 70, 26, rgb(0xf3ecd2));
         paintMountains(c, r, 210, 100, rgb(0x0c0f1e, 0.9), 0.6);
         paintMountains(c, r, 300, 60, rgb(0xdfe6ef), 0.5);
         for (double x : {70.0, 140.0, 520.0}) paintPine(c, x, 290, 170, rgb(0x0a0c16));
         paintSnow(c, r);
       }},
      {"tongzu.png", "侗族舞曲",
       [&](Canvas& c, Random& r, const Palette& p) {
         paintSky(c, rgb(0xf7e6b8), rgb(0xf4c98a));
         paintMountains(c, r, 200, 90, p["jade"].withAlpha(0.6), 0.55);
         paintMountains(c, r, 300, 80, p["jade"].darker(0.3), 0.5);
         paintTower(c, 280, 260, 200, ink);
         paintRoof(c, 120, 250, 120, ink, p["paper.dark"]);
         paintRoof(c, 460, 258, 110, ink, p["paper.dark"]);
       }},
      {"hangong.png", "汉宫秋月",
       [&](Canvas& c, Random& r, const Palette& p) {
         paintSky(c, p["sky.night"], p["sky.night"].lighter(0.35));
         paintSun(c, 300, 95, 52, rgb(0xf6efd6));
         paintMist(c, 210, 70, {1, 1, 1, 0.25});
         paintRoof(c, 260, 230, 330, rgb(0x0e1020), rgb(0x2a2c44));
         paintBirds(c, r, 470, 80, 40, 3, 8, rgb(0x0e1020));
       }},
      {"hanya.png", "寒鸦戏水",
       [&](Canvas& c, Random& r, const Palette& p) {
         paintSky(c, rgb(0xe7ecef), rgb(0xcfd9de));
         paintMountains(c, r, 170, 50, ink.withAlpha(0.25), 0.6);
         paintWater(c, r, 170, p["water"].lighter(0.1), {1, 1, 1, 0.8});
         paintBirds(c, r, 260, 90, 150, 9, 14, ink);
         paintBirds(c, r, 200, 220, 120, 4, 12, ink.withAlpha(0.9));
       }},
      {"donghai.png", "东海渔歌",
       [&](Canvas& c, Random& r, const Palette& p) {
         paintSky(c, rgb(0xfbe3b0), rgb(0xf7b873));
         paintSun(c, 130, 120, 34, rgb(0xf0642e));
         paintWaves(c, r, 190, 26, p["water"].darker(0.1), {1, 1, 1, 0.85});
         paintBoat(c, 330, 200, 1.0, ink, true);
         paintBoat(c, 470, 186, 0.6, ink.withAlpha(0.8), true);
         paintBirds(c, r, 400, 70, 60, 4, 9, ink);
       }},
      {"xiangshan.png", "香山射鼓",
       [&](Canvas& c, Random& r, const Palette& p) {
         paintSky(c, paper, rgb(0xf3dcc2));
         paintMountains(c, r, 180, 110, rgb(0xc2452c, 0.55), 0.6);
         paintMountains(c, r, 280, 90, rgb(0x8e2a1a, 0.8), 0.55);
         for (int k = 0; k < 90; ++k)
           c.circle(r.range(0, 560), r.range(150, 300), r.range(2, 5), rgb(0xe8702a, r.range(0.5, 0.9)));
         paintDrum(c, 330, 220, 60, p);
       }},
      {"zhantai.png", "战台风",
       [&](Canvas& c, Random& r, const Palette& p) {
         paintSky(c, rgb(0x3c4654), rgb(0x8a97a4));
         cairo_t* cr = c.cr();
         c.setColour({1, 1, 0.85, 0.9});
         cairo_set_line_width(cr, 3);
         cairo_move_to(cr, 380, 0);
         cairo_line_to(cr, 350, 60);
         cairo_line_to(cr, 372, 64);
         cairo_line_to(cr, 330, 140);
         cairo_stroke(cr);
         paintWaves(c, r, 170, 40, p["water"].darker(0.35), {1, 1, 1, 0.9});
         paintRain(c, r, {1, 1, 1, 0.35});
         paintBoat(c, 170, 175, 0.9, ink, false);
       }},
  };
  unsigned seed = 101;
  for (const Piece& piece : pieces) {
    Canvas& c = ctx.out.add(kFolder, piece.file, 700, 300);
    Random rnd(seed++);
    // Scene on the left 600 pixels, a paper margin with the name on the right.
    cairo_t* cr = c.cr();
    paintPaper(c, rnd, paper, P["paper.dark"]);
    cairo_save(cr);
    cairo_rectangle(cr, 10, 10, 590, 280);
    cairo_clip(cr);
    cairo_translate(cr, 10, 10);
    Canvas scene(590, 280);
    piece.scene(scene, rnd, P);
    cairo_set_source_surface(cr, scene.surface(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    c.strokeRoundedRect(10, 10, 590, 280, 2, 2, ink.withAlpha(0.8));
    c.strokeRoundedRect(4, 4, 692, 292, 4, 1, ink.withAlpha(0.5));
    const int chars = static_cast<int>(std::string(piece.name).size() / 3);  // UTF-8 CJK
    const double size = chars > 3 ? 44 : 52;
    paintVerticalText(c, piece.name, 650, 22, size, ink);
    drawSeal(c, 650, 22 + chars * size * 1.0 + 30, 34, "筝", P["seal"]);
  }

  drawBanner(ctx.out.add("Pic_Res/iPhone/help", "mingqu_iphone-hd.png", 420, 64), "名曲欣赏", P);

  // The FAQ: paper sheet with a title and question / answer lines.
  Canvas& faq = ctx.out.add(kFolder, "wenzi.png", 800, 520);
  Random rnd(77);
  paintPaper(faq, rnd, paper, P["paper.dark"]);
  faq.strokeRoundedRect(8, 8, 784, 504, 10, 3, P["red.lacquer"]);
  faq.strokeRoundedRect(16, 16, 768, 488, 6, 1, P["red.gold"].darker(0.2));
  TextStyle title;
  title.family = kKaiFamily;
  title.pixelSize = 40;
  title.bold = true;
  title.colour = P["red.lacquer"];
  faq.drawTextCentred("常见问题", 400, 52, title);
  TextStyle q;
  q.family = kSansFamily;
  q.pixelSize = 20;
  q.align = Align::Left;
  q.wrapWidth = 700;
  double y = 92;
  for (const std::string& line : ctx.texts.lines("faq")) {
    if (line.empty()) {
      y += 10;
      continue;
    }
    const bool question = line.rfind("问", 0) == 0;
    q.colour = question ? P["red.lacquer"] : ink;
    q.bold = question;
    double w = 0, h = 0;
    faq.measureText(line, q, &w, &h);
    faq.drawText(line, 50, y, q);
    y += h + 2;
  }
}

}  // namespace pictures
