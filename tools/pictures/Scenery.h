// Ink-wash scenery pieces for the opening, the page backgrounds and the ten piece pictures:
// skies, mountain ranges, mist, water, sun and moon, boats, lotus, birds, roofs, waves.
#pragma once

#include "Canvas.h"

namespace pictures {

void paintSky(Canvas& c, const Rgba& top, const Rgba& bottom);
// A ridge line around baseY (picture pixels from the top), filled down to the bottom edge.
void paintMountains(Canvas& c, Random& rnd, double baseY, double height, const Rgba& colour, double roughness,
                    double x0 = 0, double x1 = -1);
void paintMist(Canvas& c, double y, double height, const Rgba& colour);
void paintWater(Canvas& c, Random& rnd, double top, const Rgba& colour, const Rgba& line);
void paintSun(Canvas& c, double cx, double cy, double r, const Rgba& colour);
void paintBoat(Canvas& c, double x, double y, double scale, const Rgba& ink, bool sail);
void paintLotus(Canvas& c, double x, double y, double scale, const Rgba& petal, const Rgba& leaf);
void paintBirds(Canvas& c, Random& rnd, double x, double y, double spread, int count, double size, const Rgba& ink);
void paintRoof(Canvas& c, double cx, double y, double width, const Rgba& ink, const Rgba& wall);
void paintTower(Canvas& c, double cx, double baseY, double height, const Rgba& ink);
void paintWaves(Canvas& c, Random& rnd, double top, double amplitude, const Rgba& deep, const Rgba& foam);
void paintPine(Canvas& c, double x, double baseY, double height, const Rgba& ink);
void paintPaper(Canvas& c, Random& rnd, const Rgba& paper, const Rgba& fibre);
// Vertical calligraphy, columns right to left, starting at (x, y) = top of the first column.
void paintVerticalText(Canvas& c, const std::string& text, double x, double y, double size, const Rgba& ink);

}  // namespace pictures
