// Song list pictures (background, back button, title bar, row pictures, hint band) and the
// three-button dialogs (a lesson's mode; leaving while recording): please-wait notice, dialog
// backgrounds and the choice buttons, phone and tablet sizes.
#include "Generators.h"
#include "Scenery.h"

#include <cmath>

namespace pictures {

namespace {

const char* const kFolder = "Pic_Res/iPhone/select";

void dialogBackground(Canvas& c, const Palette& p, const std::string& title, double titleY) {
  const double W = c.width(), H = c.height();
  c.fillRoundedRect(4, 8, W - 8, H - 10, 22, {0, 0, 0, 0.4});
  c.roundedRect(2, 2, W - 8, H - 10, 22);
  c.verticalGradient(0, H, p["paper"], p["paper.dark"]);
  cairo_fill(c.cr());
  c.strokeRoundedRect(8, 8, W - 20, H - 22, 16, 3, p["red.lacquer"]);
  c.strokeRoundedRect(14, 14, W - 32, H - 34, 12, 1, p["red.gold"].darker(0.2));
  if (title.empty()) return;
  c.drawTextCentred(title, W / 2 - 3, titleY, kai(40, p["red.lacquer"]));
  Random rnd(9);
  drawPlum(c, rnd, 26, titleY + 30, -0.9, 40, 3, p["ink"].withAlpha(0.35), p["seal"].withAlpha(0.35), 3);
}

enum class ButtonKind { Main, Grave, Back };

void choiceButton(Canvas& c, const Palette& p, const std::string& text, ButtonKind kind) {
  const double W = c.width(), H = c.height();
  const ButtonLook look = kind == ButtonKind::Back ? ButtonLook{p["paper"], p["paper.dark"], p["ink.soft"], p["ink"]}
                          : kind == ButtonKind::Grave
                              ? ButtonLook{p["ink"].lighter(0.12), p["ink"], p["red.gold"].darker(0.1), p["paper"]}
                              : ButtonLook{p["red.lacquer.light"], p["red.lacquer.dark"], p["red.gold"], p["paper"]};
  drawPlaque(c, 2, 1, W - 4, H - 5, look, H * 0.4);
  c.drawTextCentred(text, W / 2, H / 2 - 2, kai(H * 0.5, look.text));
}

// One dialog of three or four buttons: its heading on both backgrounds, its buttons' words and looks;
// pictures named prefix + "xuan_bg_iphone-hd.png", prefix + "white<n>_iphone-hd.png" and the tablet's
// names. A fourth button makes the phone background taller.
struct ChoiceDialog {
  const char* prefix;
  const char* heading;
  const char* labels[4];
  ButtonKind kinds[4];
};

void choiceDialog(Context& ctx, const ChoiceDialog& dialog) {
  const Palette& p = ctx.palette;
  const std::string prefix = dialog.prefix;
  const int count = dialog.labels[3] != nullptr ? 4 : 3;
  // Phone dialog: buttons from b = (h - 110) * 3 / 4 = 217.5 up from the bottom (for four, as far
  // below the top: the background grows downwards).
  dialogBackground(ctx.out.add(kFolder, prefix + "xuan_bg_iphone-hd.png", 420, count == 4 ? 500 : 400), p,
                   dialog.heading, 90);
  // Tablet dialog: centred on the window, buttons 4, 59 and 134 (and 189) below its centre.
  dialogBackground(ctx.out.add(kFolder, prefix + "xuan_bg_ipad.png", 440, count == 4 ? 480 : 420), p, dialog.heading,
                   100);
  for (int k = 0; k < count; ++k) {
    const std::string n = std::to_string(k + 1);
    choiceButton(ctx.out.add(kFolder, prefix + "white" + n + "_iphone-hd.png", 300, 56), p, dialog.labels[k],
                 dialog.kinds[k]);
    choiceButton(ctx.out.add(kFolder, prefix + "white" + n + "_ipad-hd.png", 280, 50), p, dialog.labels[k],
                 dialog.kinds[k]);
  }
}

}  // namespace

void makeSongListPictures(Context& ctx) {
  const Palette& p = ctx.palette;
  Canvas& bg = ctx.out.add(kFolder, "help_land_ipad.png", 1136, 640);
  Random rnd(301);
  paintPaper(bg, rnd, p["paper"], p["paper.dark"]);
  paintMountains(bg, rnd, 660, 150, p["ink"].withAlpha(0.12), 0.6);
  paintMist(bg, 560, 90, {1, 1, 1, 0.5});
  drawPlum(bg, rnd, 1136, 40, 2.6, 200, 10, p["ink"].withAlpha(0.3), p["seal"].withAlpha(0.3), 5);

  Canvas& back = ctx.out.add(kFolder, "help_back.png", 60, 60);
  back.circle(31, 32, 27, {0, 0, 0, 0.3});
  back.circle(30, 30, 27, p["red.lacquer"]);
  back.setColour(p["red.gold"]);
  cairo_set_line_width(back.cr(), 2);
  cairo_arc(back.cr(), 30, 30, 24.5, 0, 2 * M_PI);
  cairo_stroke(back.cr());
  cairo_t* cr = back.cr();
  cairo_set_line_width(cr, 5);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  back.setColour(p["paper"]);
  cairo_move_to(cr, 34, 18);
  cairo_line_to(cr, 22, 30);
  cairo_line_to(cr, 34, 42);
  cairo_stroke(cr);

  Canvas& bar = ctx.out.add(kFolder, "gequ_iphone-hd.png", 1136, 56);
  bar.verticalGradient(0, 56, p["red.lacquer.light"], p["red.lacquer.dark"]);
  cairo_paint(bar.cr());
  bar.setColour(p["red.gold"]);
  cairo_set_line_width(bar.cr(), 2);
  cairo_move_to(bar.cr(), 0, 53);
  cairo_line_to(bar.cr(), 1136, 53);
  cairo_stroke(bar.cr());
  bar.drawTextCentred("曲库", 568, 27, kai(36, p["red.gold"].lighter(0.35)));

  // Song rows, drawn at scale 1.5 (600 x 57 on screen, 60 apart); the title is drawn over them.
  Canvas& row = ctx.out.add(kFolder, "black_iphone-hd.png", 400, 38);
  drawPlaque(row, 2, 1, 396, 34, {p["ink"].lighter(0.12), p["ink"], p["red.gold"].darker(0.1), p["paper"]}, 10);
  row.circle(22, 18, 4, p["seal"]);
  row.circle(378, 18, 4, p["seal"]);
  Canvas& light = ctx.out.add(kFolder, "white_iphone-hd.png", 400, 38);
  drawPlaque(light, 2, 1, 396, 34, {p["paper"], p["paper.dark"], p["red.gold"].darker(0.1), p["ink"]}, 10);
  Canvas& hint = ctx.out.add(kFolder, "whites_iphone-hd.png", 600, 30);
  hint.fillRoundedRect(0, 2, 600, 26, 13, p["paper"].withAlpha(0.8));
  TextStyle h;
  h.family = kSansFamily;
  h.pixelSize = 16;
  h.colour = p["ink.soft"];
  hint.drawTextCentred(ctx.texts["songlist.hint"], 300, 15, h);

  const struct {
    const char* name;
    int w, h;
  } waits[] = {{"degndai_iphone-hd.png", 260, 110}, {"degndai.png", 320, 130}};
  for (const auto& w : waits) {
    Canvas& c = ctx.out.add(kFolder, w.name, w.w, w.h);
    c.fillRoundedRect(2, 4, w.w - 4, w.h - 6, 18, {0, 0, 0, 0.35});
    c.fillRoundedRect(0, 0, w.w - 4, w.h - 6, 18, p["ink"].withAlpha(0.88));
    c.strokeRoundedRect(4, 4, w.w - 12, w.h - 14, 14, 1.5, p["red.gold"]);
    for (int k = 0; k < 8; ++k) {  // a spinner of fading dots
      double a = k * M_PI / 4;
      c.circle(w.h * 0.42 + std::cos(a) * w.h * 0.16, (w.h - 6) / 2.0 + std::sin(a) * w.h * 0.16, w.h * 0.035,
               p["red.gold"].withAlpha(0.25 + 0.75 * k / 7));
    }
    c.drawTextCentred("请稍候…", w.w * 0.6, (w.h - 6) / 2.0, kai(w.h * 0.28, p["paper"]));
  }

  choiceDialog(ctx, {"",
                     "学习方式",
                     {"演示", "练习", "取消", "跟奏"},
                     {ButtonKind::Main, ButtonKind::Main, ButtonKind::Back, ButtonKind::Main}});
  // The verdict of a timed practice: its panel (the figures are drawn over it) and its button.
  dialogBackground(ctx.out.add(kFolder, "jieguo_bg_iphone-hd.png", 760, 560), p, "", 0);
  choiceButton(ctx.out.add(kFolder, "jieguo_ok_iphone-hd.png", 200, 56), p, "好", ButtonKind::Main);
  // Asked when a tap would leave the instrument during a recording.
  choiceDialog(ctx, {"luyin_",
                     "正在录音",
                     {"保存并离开", "放弃录音", "继续录音"},
                     {ButtonKind::Main, ButtonKind::Grave, ButtonKind::Back, ButtonKind::Main}});
}

}  // namespace pictures
