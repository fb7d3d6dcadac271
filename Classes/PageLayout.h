// What the full-window pages (the song list, the help pages) share: a background that covers the
// window, and the drag rule of their scrolling content.
#pragma once

#include "engine/Node.h"

// A sprite of `picture` scaled by the larger of the window's ratios to it (so it covers the window),
// centred, added to `layer` at `z`; null when the picture is missing (the engine logs its name).
void addCoverBackground(engine::Node* layer, const char* picture, int z);

// Whether a drag by `dy` moves content scrolled by `offset` with scroll limit `limit`: inside
// [0, limit] always, outside only towards that range. Nothing clamps, so one move may overshoot.
inline bool dragMayMove(float offset, float limit, float dy) {
  return (offset > limit && dy < 0) || (offset < 0 && dy > 0) || (offset >= 0 && offset <= limit);
}
