// Review pictures: a contact sheet of every picture with its name, and each skin composed the way
// the instrument scene draws it (board, strings at their bridges, bridges overlay, scroll strip).
#include "BoardGeometry.h"
#include "Generators.h"

#include <algorithm>
#include <cstdio>

namespace pictures {

namespace {

void checkerboard(Canvas& c, double x, double y, double w, double h) {
  cairo_t* cr = c.cr();
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  for (int j = 0; j * 12 < h; ++j)
    for (int i = 0; i * 12 < w; ++i) {
      c.setColour((i + j) % 2 ? rgb(0xb8b8b8) : rgb(0x8c8c8c));
      cairo_rectangle(cr, x + i * 12, y + j * 12, 12, 12);
      cairo_fill(cr);
    }
  cairo_restore(cr);
}

// Paints `pic` with its (ax, ay) anchor at scene point (x, y); scene y grows upwards from
// `floorY`, the canvas row of scene y = 0.
void place(Canvas& dst, const Canvas& pic, double x, double y, double ax, double ay, double sx, double sy,
           double floorY) {
  cairo_t* cr = dst.cr();
  cairo_save(cr);
  double left = x - ax * pic.width() * sx;
  double top = floorY - (y + (1 - ay) * pic.height() * sy);
  cairo_translate(cr, left, top);
  cairo_scale(cr, sx, sy);
  cairo_set_source_surface(cr, pic.surface(), 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
}

}  // namespace

bool writeContactSheet(const PictureSet& set, const std::string& path) {
  const int cellW = 290, cellH = 250, boxW = 270, boxH = 200, cols = 8;
  const auto& all = set.all();
  const int rows = static_cast<int>((all.size() + cols - 1) / cols);
  Canvas sheet(cols * cellW, rows * cellH);
  sheet.fill(rgb(0x303030));
  TextStyle caption;
  caption.family = kSansFamily;
  caption.pixelSize = 12;
  caption.colour = rgb(0xf0f0f0);
  caption.wrapWidth = cellW - 10;
  for (size_t k = 0; k < all.size(); ++k) {
    const Canvas& pic = *all[k].canvas;
    double x0 = (k % cols) * cellW + (cellW - boxW) / 2.0, y0 = (k / cols) * cellH + 8.0;
    double s = std::min({1.0, boxW / double(pic.width()), boxH / double(pic.height())});
    double w = pic.width() * s, h = pic.height() * s;
    double px = x0 + (boxW - w) / 2, py = y0 + (boxH - h) / 2;
    checkerboard(sheet, px, py, w, h);
    cairo_t* cr = sheet.cr();
    cairo_save(cr);
    cairo_translate(cr, px, py);
    cairo_scale(cr, s, s);
    cairo_set_source_surface(cr, pic.surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
    char size[32];
    std::snprintf(size, sizeof size, " (%dx%d)", pic.width(), pic.height());
    sheet.drawText(all[k].name + size, x0 + boxW / 2.0, y0 + boxH + 6, caption);
  }
  return sheet.savePng(path);
}

bool writeSkinComposite(const PictureSet& set, bool redSkin, const std::string& path) {
  // The whole board, unscrolled: the window shows its lowest 640 units, where the scroll strip,
  // the thumb and the side menu sit.
  const double H = kBoardHeight;
  Canvas out(kBoardWidth, kBoardHeight);
  const std::string prefix = redSkin ? "red" : "xiandai";
  place(out, set.get(prefix + "_bg_iphone-hd.jpg"), kBoardWidth / 2.0, 0, 0.5, 0, 1, 1, H);
  char name[64];
  for (int i = 0; i < kStringCount; ++i) {
    double x = boardX(xianGeometry[i].bridge), y = (kZitherHeight - xianY[i]) * 2.0;
    std::snprintf(name, sizeof name, "line_red_%dL_iphone-hd.png", 21 - i);
    place(out, set.get(name), x, y, 1, 0.5, 1, 1, H);
    std::snprintf(name, sizeof name, "line_red_%dR_iphone-hd.png", 21 - i);
    place(out, set.get(name), x, y, 0, 0.5, 1, 1, H);
  }
  place(out, set.get("top_iphone-hd.png"), kBoardWidth / 2.0, 0, 0.5, 0, 1, 1, H);
  // A pressed string's spark and a pluck label, to judge them in place.
  const int s = 16;
  place(out, set.get("spark_ipad.png"), boardX((xianGeometry[s].left + xianGeometry[s].bridge) / 2),
        (kZitherHeight - xianY[s]) * 2.0, 0.5, 0.5, 1, 1, H);
  place(out, set.get("six-_ipad.png"), boardX(xianGeometry[s].bridge), (kZitherHeight - xianY[s]) * 2.0, 0.5, 0.5, 1, 1,
        H);
  const double menuX = 44 + 56;
  place(out, set.get("btn_video_teach.png"), menuX, 60, 0.5, 0.5, 1, 1, H);
  place(out, set.get("btn_more_iphone@2x.png"), menuX, 170, 0.5, 0.5, 1, 1, H);
  place(out, set.get("pic_luyin_bg_iphone@2x.png"), menuX, 240, 0.5, 0.5, 1, 1, H);
  place(out, set.get("btn_replay_iphone@2x.png"), menuX, 300, 0.5, 0.5, 1, 1, H);
  place(out, set.get(prefix + "_scroll_bg-hd.png"), kBoardWidth, 0, 1, 0, 1, 2, H);
  place(out, set.get("scroll-hd.png"), kBoardWidth, 52, 1, 0.5, 1, 1, H);
  // The window's top edge while unscrolled.
  cairo_t* cr = out.cr();
  out.setColour({1, 1, 1, 0.5});
  cairo_set_line_width(cr, 1);
  const double dash[] = {8, 6};
  cairo_set_dash(cr, dash, 2, 0);
  cairo_move_to(cr, 0, H - 640);
  cairo_line_to(cr, kBoardWidth, H - 640);
  cairo_stroke(cr);
  return out.savePng(path);
}

}  // namespace pictures
