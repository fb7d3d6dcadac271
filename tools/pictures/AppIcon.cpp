// The program's icon for desktop menus and the page's manifest: a red lacquer board with silk strings
// on ivory bridges and the seal 筝, drawn at each size into an icon theme tree
// ("hicolor/48x48/apps/guzheng.png" ...); and the page's maskable icon, the lacquer to every edge
// with the strings and seal inside the circle a launcher's mask always keeps.
#include "Generators.h"

#include <cmath>
#include <filesystem>
#include <system_error>

namespace pictures {

namespace {

void drawAppIcon(Canvas& c, const Palette& p, bool maskable) {
  cairo_t* cr = c.cr();
  const double s = c.width();
  // Maskable: the board fills the square; what matters lies within the middle 60 %, inside the
  // centred circle of 80 % a mask keeps.
  const double margin = s * (maskable ? 0.2 : 0.06), side = s - 2 * margin, radius = s * 0.18;
  if (maskable) {
    cairo_rectangle(cr, 0, 0, s, s);
    c.verticalGradient(0, s, p["red.lacquer.light"], p["red.lacquer.dark"]);
    cairo_fill(cr);
  } else {
    c.roundedRect(margin, margin, side, side, radius);
    c.verticalGradient(margin, margin + side, p["red.lacquer.light"], p["red.lacquer.dark"]);
    cairo_fill(cr);
    c.strokeRoundedRect(margin + s * 0.025, margin + s * 0.025, side - s * 0.05, side - s * 0.05, radius * 0.8,
                        std::max(1.0, s * 0.02), p["red.gold"]);
  }
  // Five strings across the board, each resting on a bridge placed along a diagonal.
  const double left = margin + side * 0.12, right = margin + side * 0.88;
  for (int k = 0; k < 5; ++k) {
    const double y = margin + side * (0.22 + 0.14 * k);
    c.setColour(p["silk"]);
    cairo_set_line_width(cr, std::max(1.0, s * (0.012 + 0.003 * k)));
    cairo_move_to(cr, left, y);
    cairo_line_to(cr, right, y);
    cairo_stroke(cr);
    const double bx = margin + side * (0.66 - 0.1 * k), bw = s * 0.07, bh = s * 0.06;
    c.fillRoundedRect(bx - bw / 2, y - bh * 0.35, bw, bh, bh * 0.3, p["bridge.ivory"]);
    c.strokeRoundedRect(bx - bw / 2, y - bh * 0.35, bw, bh, bh * 0.3, std::max(0.5, s * 0.006), p["bridge.edge"]);
  }
  drawSeal(c, margin + side * 0.76, margin + side * 0.76, side * 0.3, "筝", p["seal"].lighter(0.1));
}

}  // namespace

bool writeAppIcons(const Palette& palette, const std::string& folder) {
  namespace fs = std::filesystem;
  for (int size : kAppIconSizes) {
    const std::string edge = std::to_string(size);
    const fs::path apps = fs::path(folder) / "hicolor" / (edge + "x" + edge) / "apps";
    std::error_code ec;
    fs::create_directories(apps, ec);
    Canvas icon(size, size);
    drawAppIcon(icon, palette, false);
    if (!icon.savePng((apps / "guzheng.png").string())) return false;
  }
  return true;
}

bool writeMaskableIcon(const Palette& palette, const std::string& path) {
  Canvas icon(kMaskableIconSize, kMaskableIconSize);
  drawAppIcon(icon, palette, true);
  return icon.savePng(path);
}

}  // namespace pictures
