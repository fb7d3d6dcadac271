// Geometry of the 21 strings (table units) and the hit-tests that map a view point to a string.
// Pure functions of the layout, so the instrument scene and its tests and benchmarks share them.
#pragma once

#include "app/AppShared.h"
#include "engine/Types.h"
#include "zither/XianTable.h"

static_assert(sizeof(xianGeometry) / sizeof(xianGeometry[0]) == kXianCount, "one span per string");
static_assert(sizeof(xianY) / sizeof(xianY[0]) == kXianCount, "one height per string");

constexpr float kZitherTableWidth = 568.0f;   // window width / this = table-to-design factor in x
constexpr float kZitherTableHeight = 320.0f;  // window height / this, if smaller, in y
constexpr float kScrollThumbMargin = 52.0f;   // the thumb's y stays in [52, window height - 52]

// Everything the hit-tests need: the scene's scaling members, the window height and the board's
// current y position (0 unscrolled, negative when scrolled up).
struct ZitherFrame {
  float xOffset = kZitherXOffset;
  float uiScale = 2.0f;   // y
  float uiScaleX = 2.0f;  // x (uiScale unless the board is widened to a wide window)
  float zitherHeight = kZitherHeight;
  float winHeight = 640.0f;
  float boardY = 0.0f;

  float xOf(float tableX) const { return (tableX + xOffset) * uiScaleX; }
  float bridgeXOf(int i) const { return xOf(xianGeometry[i].bridge); }
  // Middle of string i's left part (where it is pressed) and of its right part (where it is plucked).
  float leftMiddleXOf(int i) const { return xOf((xianGeometry[i].left + xianGeometry[i].bridge) / 2); }
  float rightMiddleXOf(int i) const { return xOf((xianGeometry[i].bridge + xianGeometry[i].right) / 2); }
  float boardHeight() const { return zitherHeight * uiScale; }
  // y of string i inside the board (its rest height), design units.
  float restYOf(int i) const { return (zitherHeight - xianY[i]) * uiScale; }
  // Screen height of string i at rest with the board where it is now.
  float screenYOf(int i) const { return restYOf(i) + boardY; }
  // Screen height halfway between strings a and b.
  float mid(int a, int b) const { return boardHeight() - ((xianY[a] + xianY[b]) / 2) * uiScale + boardY; }
};

// View points: origin top-left, y down, design units. Results 0..20, or -1 for no string.
// Right part (strictly between bridge and right end); bands are (lower, upper].
int xianToTapAt(const ZitherFrame& frame, engine::Vec2 viewPoint);
// Left part (strictly between left end and bridge); string 0's band is open upwards, 20's downwards.
int xianIsOnAt(const ZitherFrame& frame, engine::Vec2 viewPoint);
// Anywhere from left end to right end inclusive; -1 above the board or beside, 21 below the board.
int xianContainingPointAt(const ZitherFrame& frame, engine::Vec2 viewPoint);
// Board y for a scroll thumb at design y `thumbY`: 0 with the thumb at the bottom, -(H - window
// height) at the top.
float boardYForThumb(const ZitherFrame& frame, float thumbY);
// Thumb travel per design unit of board movement, the inverse rate of boardYForThumb: the thumb
// spans [margin, H - margin] while the board spans its scroll range; 0 when the board does not scroll.
float thumbPerBoard(const ZitherFrame& frame);
// Thumb y for the board at `boardY`, the inverse of boardYForThumb (the margin when nothing scrolls).
float thumbYForBoard(const ZitherFrame& frame, float boardY);
// Board y that shows strings `top`..`bottom` (string indices, top <= bottom) with `spare` design
// units to the window's edges: centred when they fit, otherwise `top` at the window's top and the
// strings below it as far as the window reaches; always inside the board's scroll range.
float boardYShowingXian(const ZitherFrame& frame, int top, int bottom, float spare);
