// Where the strings lie on the board pictures: the instrument's string table (Classes/zither/XianTable.h)
// mapped to board picture pixels (x = (t + 44) x 2, y from the top = xianY x 2).
#pragma once

#include <iterator>

#include "zither/XianTable.h"

namespace pictures {

constexpr int kStringCount = static_cast<int>(std::size(xianGeometry));  // 21, from the table
constexpr int kBoardWidth = 1136;
constexpr int kBoardHeight = 1486;

// The strings' ends, bridges and heights are the instrument's table (xianGeometry, xianY).
constexpr double boardX(double t) { return (t + kZitherXOffset) * 2.0; }
constexpr double boardY(int i) { return xianY[i] * 2.0; }
constexpr double kStringRightX = xianGeometry[0].right;  // every string's right end, table units

// String line thickness in picture pixels: the lowest string is the thickest.
constexpr double stringThickness(int i) { return 4.6 - 2.6 * i / 20.0; }
constexpr int kStringPictureHeight = 12;

}  // namespace pictures
