// The browser's render back end: pictures decoded into WebGL textures, text drawn by the browser's
// 2D canvas into textures (at the screen's pixel density), every quad a textured triangle pair.
#pragma once

#include <memory>

#include "engine/RenderBackend.h"

namespace engine {

// Draws into the WebGL context current on the calling (main) thread, which must outlive the back end.
// The canvas's drawing buffer is the window: its size in pixels is the window size.
std::unique_ptr<RenderBackend> createWebGlRenderBackend();

}  // namespace engine
