// Hit-tests of the right part, left part and whole string on the board, scrolled and not,
// at band boundaries, on bridges, beside the strings and below the board.
#include <gtest/gtest.h>

#include "zither/XianGeometry.h"

namespace {

ZitherFrame frameAt(float boardY) {
  ZitherFrame frame;
  frame.boardY = boardY;
  return frame;
}

// View point (y down from the window top) for layer height `layerY`.
engine::Vec2 view(float x, float layerY) { return {x, 640.0f - layerY}; }

}  // namespace

TEST(Geometry, StringRestHeightsOnTheBoard) {
  ZitherFrame frame;
  EXPECT_FLOAT_EQ(frame.restYOf(0), 1422.0f);
  EXPECT_FLOAT_EQ(frame.restYOf(20), 44.0f);
  EXPECT_FLOAT_EQ(frame.boardHeight(), 1486.0f);
}

TEST(Geometry, HitTestsAtTellingPoints) {
  struct Case {
    const char* what;
    float boardY, x, layerY;
    int tap, on, contain;
  };
  const float bridge15 = (284 + 44) * 2.0f;  // 656
  const Case cases[] = {
      {"right part of string 15", 0, 900, 386, 15, -1, 15},
      {"left part of string 15", 0, 400, 386, -1, 15, 15},
      {"on string 15's bridge", 0, bridge15, 386, -1, -1, 15},
      {"left of string 15's left end", 0, 200, 386, -1, -1, -1},
      {"right of the right ends", 0, 1030, 386, -1, -1, -1},
      {"boundary 19|20 belongs to 20", 0, 900, 78, 20, -1, 20},
      {"boundary 19|20 on the left part", 0, 500, 78, -1, 20, 20},
      {"boundary 14|15 belongs to 15", 0, 900, 1486 - (516 + 550), 15, -1, 15},
      {"boundary 14|15 on the left part", 0, 500, 1486 - (516 + 550), -1, 15, 15},
      {"bottom edge of the board", 0, 900, 0, -1, -1, 21},
      {"below the board", 0, 900, -300, -1, -1, 21},
      {"far below on the left part", 0, 248, -5000, -1, 20, 21},
      {"far above on the left part", 0, 248, 5000, -1, 0, -1},
      {"string 0 scrolled into view", -846, 900, 576, 0, -1, 0},
      {"top edge scrolled", -846, 900, 640, 0, -1, -1},
  };
  for (const Case& c : cases) {
    const ZitherFrame frame = frameAt(c.boardY);
    const engine::Vec2 p = view(c.x, c.layerY);
    EXPECT_EQ(xianToTapAt(frame, p), c.tap) << c.what;
    EXPECT_EQ(xianIsOnAt(frame, p), c.on) << c.what;
    EXPECT_EQ(xianContainingPointAt(frame, p), c.contain) << c.what;
  }
}

TEST(Geometry, UnscrolledWindowNeverReachesString0) {
  const ZitherFrame frame = frameAt(0);
  for (float viewY = 0; viewY <= 640; viewY += 0.5f) {
    ASSERT_NE(xianToTapAt(frame, {900, viewY}), 0) << viewY;
  }
}

TEST(Geometry, EveryStringHitsAtItsOwnHeight) {
  for (int i = 0; i < kXianCount; ++i) {
    // Scroll so that the string sits mid-window.
    const float restY = ZitherFrame().restYOf(i);
    ZitherFrame frame = frameAt(320.0f - restY);
    const float right = frame.xOf((xianGeometry[i].bridge + xianGeometry[i].right) / 2);
    const float left = frame.xOf((xianGeometry[i].left + xianGeometry[i].bridge) / 2);
    EXPECT_EQ(xianToTapAt(frame, {right, 320}), i);
    EXPECT_EQ(xianIsOnAt(frame, {left, 320}), i);
    EXPECT_EQ(xianContainingPointAt(frame, {left, 320}), i);
  }
}

TEST(Geometry, ThumbTravelScrollsTheWholeBoard) {
  const ZitherFrame frame;
  EXPECT_FLOAT_EQ(boardYForThumb(frame, 52), 0.0f);
  EXPECT_FLOAT_EQ(boardYForThumb(frame, 588), -846.0f);
  EXPECT_FLOAT_EQ(boardYForThumb(frame, 320), -423.0f);
}
