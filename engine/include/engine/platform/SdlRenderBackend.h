// The SDL2 render back end: pictures through SDL2_image, text through SDL2_ttf, sprites as
// textured triangle pairs (SDL_RenderGeometry) so rotation, scale, tint and additive blending all work.
#pragma once

#include <memory>

#include "engine/RenderBackend.h"

struct SDL_Renderer;

namespace engine {

// `renderer` is not owned and must outlive the back end (which frees its textures on destruction).
// Works with any SDL renderer, the software one on an SDL_Surface included.
std::unique_ptr<RenderBackend> createSdlRenderBackend(SDL_Renderer* renderer);

}  // namespace engine
