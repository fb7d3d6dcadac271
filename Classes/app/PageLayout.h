// What the full-window pages (the song list, the help pages) share: a background that covers the
// window, their page buttons, and the drag rule of their scrolling content.
#pragma once

#include "engine/MenuItem.h"
#include "engine/Node.h"

// A sprite of `picture` scaled by the larger of the window's ratios to it (so it covers the window),
// centred, added to `layer` at `z`. When the picture is missing (the engine logs its name) a plain
// window-sized colour stands in for it, so the page's texts and buttons stay visible.
void addCoverBackground(engine::Node* layer, const char* picture, int z);

// A button showing `picture` as its normal, selected and disabled image; when the picture is missing
// (the engine logs its name), a plain box with `text` on it, so the page can still be left or turned.
engine::MenuItem* pageButton(const char* picture, const char* text, const engine::MenuCallback& callback);

// Whether a drag by `dy` moves content scrolled by `offset` with scroll limit `limit`: inside
// [0, limit] always, outside only towards that range. Nothing clamps, so one move may overshoot.
inline bool dragMayMove(float offset, float limit, float dy) {
  return (offset > limit && dy < 0) || (offset < 0 && dy > 0) || (offset >= 0 && offset <= limit);
}
