// Where the 21 strings lie on the board, in table units: one table for the instrument's hit-tests
// and drawing and for the picture generator's board (plain constants, no engine types).
#pragma once

// x values of one string in table units: left end, bridge, right end.
struct XianSpan {
  float left;
  float bridge;
  float right;
};

// String 0 lies at the top of the board and sounds lowest.
inline constexpr XianSpan xianGeometry[] = {
    {8, 81, 468},   {9, 95, 468},   {10, 108, 468}, {11, 121, 468}, {12, 134, 468}, {13, 148, 468}, {14, 161, 468},
    {15, 176, 468}, {19, 187, 468}, {21, 201, 468}, {28, 215, 468}, {36, 229, 468}, {46, 244, 468}, {55, 257, 468},
    {65, 271, 468}, {69, 284, 468}, {74, 299, 468}, {75, 312, 468}, {78, 327, 468}, {78, 339, 468}, {79, 352, 468},
};

// Distance of each string from the top of the board, table units.
inline constexpr float xianY[] = {32,  68,  103, 138, 172, 206, 240, 275, 309, 342, 377,
                                  411, 448, 482, 516, 550, 584, 618, 652, 687, 721};

inline constexpr float kZitherXOffset = 44.0f;  // added to table x values before scaling
inline constexpr float kZitherHeight = 743.0f;  // board height, table units
