// Where the strings lie on the board pictures: the instrument's geometry tables in table units
// and their mapping to board picture pixels (x = (t + 44) x 2, y from the top = xianY x 2).
#pragma once

namespace pictures {

constexpr int kStringCount = 21;
constexpr int kBoardWidth = 1136;
constexpr int kBoardHeight = 1486;

struct StringEnds {
    int left, bridge, right;  // table units
};

// String 0 lies at the top of the board and sounds lowest.
constexpr StringEnds kStringEnds[kStringCount] = {
    {8, 81, 468},   {9, 95, 468},   {10, 108, 468}, {11, 121, 468}, {12, 134, 468}, {13, 148, 468},
    {14, 161, 468}, {15, 176, 468}, {19, 187, 468}, {21, 201, 468}, {28, 215, 468}, {36, 229, 468},
    {46, 244, 468}, {55, 257, 468}, {65, 271, 468}, {69, 284, 468}, {74, 299, 468}, {75, 312, 468},
    {78, 327, 468}, {78, 339, 468}, {79, 352, 468}};

constexpr int kStringY[kStringCount] = {32,  68,  103, 138, 172, 206, 240, 275, 309, 342, 377,
                                        411, 448, 482, 516, 550, 584, 618, 652, 687, 721};

constexpr double boardX(int t) { return (t + 44) * 2.0; }
constexpr double boardY(int i) { return kStringY[i] * 2.0; }

// String line thickness in picture pixels: the lowest string is the thickest.
constexpr double stringThickness(int i) { return 4.6 - 2.6 * i / 20.0; }
constexpr int kStringPictureHeight = 12;

}  // namespace pictures
