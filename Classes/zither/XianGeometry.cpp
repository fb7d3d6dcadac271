// The three hit-tests of the instrument (right part, left part in double precision, whole) over the
// string table, and the maps between the scroll thumb, the board's y and the strings it shows.
#include "zither/XianGeometry.h"

#include <algorithm>

namespace {

float layerY(const ZitherFrame& frame, engine::Vec2 viewPoint) { return frame.winHeight - viewPoint.y; }

// Mid(a, b) with the table sum converted to double and halved by multiplying with 0.5.
double midDouble(const ZitherFrame& frame, int a, int b) {
  double half = (static_cast<double>(xianY[a]) + static_cast<double>(xianY[b])) * 0.5;
  return static_cast<double>(frame.boardHeight()) - half * frame.uiScale + frame.boardY;
}

}  // namespace

int xianToTapAt(const ZitherFrame& frame, engine::Vec2 viewPoint) {
  const float x = viewPoint.x;
  const float y = layerY(frame, viewPoint);
  const float top = frame.boardHeight() + frame.boardY;
  for (int i = 0; i < kXianCount; ++i) {
    const float upper = i == 0 ? top : frame.mid(i - 1, i);
    const float lower = i == kXianCount - 1 ? frame.boardY : frame.mid(i, i + 1);
    if (lower < y && y <= upper && frame.xOf(xianGeometry[i].bridge) < x && x < frame.xOf(xianGeometry[i].right)) {
      return i;
    }
  }
  return -1;
}

int xianIsOnAt(const ZitherFrame& frame, engine::Vec2 viewPoint) {
  const float x = viewPoint.x;
  const double y = layerY(frame, viewPoint);
  for (int i = 0; i < kXianCount; ++i) {
    if (!(frame.xOf(xianGeometry[i].left) < x && x < frame.xOf(xianGeometry[i].bridge))) continue;
    bool inBand;
    if (i == kXianCount - 1) {
      // Inclusive like every other upper edge, so the 19|20 boundary belongs to string 20.
      inBand = y <= midDouble(frame, i - 1, i);
    } else if (i == 0) {
      inBand = y > midDouble(frame, 0, 1);
    } else {
      inBand = midDouble(frame, i, i + 1) < y && y <= midDouble(frame, i - 1, i);
    }
    if (inBand) return i;
  }
  return -1;
}

int xianContainingPointAt(const ZitherFrame& frame, engine::Vec2 viewPoint) {
  const float x = viewPoint.x;
  const float y = layerY(frame, viewPoint);
  auto edge = [&frame](int j) {
    if (j == 0) return frame.boardHeight() + frame.boardY;
    if (j == kXianCount) return frame.boardY;
    return frame.mid(j - 1, j);
  };
  if (y >= edge(0)) return -1;
  if (y <= edge(kXianCount)) return kXianCount;
  for (int pos = 0; pos < kXianCount; ++pos) {
    if (edge(pos) >= y && y > edge(pos + 1) && frame.xOf(xianGeometry[pos].left) <= x &&
        x <= frame.xOf(xianGeometry[pos].right)) {
      return pos;
    }
  }
  return -1;
}

float boardYForThumb(const ZitherFrame& frame, float thumbY) {
  const float travel = frame.winHeight - 2 * kScrollThumbMargin;
  return -((thumbY - kScrollThumbMargin) / travel) * (frame.boardHeight() - frame.winHeight);
}

float thumbPerBoard(const ZitherFrame& frame) {
  const float range = frame.boardHeight() - frame.winHeight;
  if (range <= 0) return 0;
  return (frame.winHeight - 2 * kScrollThumbMargin) / range;
}

float thumbYForBoard(const ZitherFrame& frame, float boardY) {
  return kScrollThumbMargin - boardY * thumbPerBoard(frame);
}

float boardYShowingXian(const ZitherFrame& frame, int top, int bottom, float spare) {
  const float topY = frame.restYOf(top), bottomY = frame.restYOf(bottom);
  float boardY = frame.winHeight / 2 - (topY + bottomY) / 2;
  if (topY - bottomY > frame.winHeight - 2 * spare) boardY = frame.winHeight - spare - topY;
  const float lowest = std::min(0.0f, frame.winHeight - frame.boardHeight());
  return std::max(lowest, std::min(0.0f, boardY));
}
