// The SDL2 render back end: pictures through SDL2_image, text through SDL2_ttf, sprites as
// textured triangle pairs (SDL_RenderGeometry) so rotation, scale, tint and additive blending all work.
#pragma once

#include <memory>

#include "engine/RenderBackend.h"

struct SDL_Renderer;

namespace engine {

// How the design area fills the window: stretched (exact fit), or kept in shape and centred with
// the rest of the window in `border`.
struct SdlFit {
  bool keepAspect = false;
  Color4F border{0, 0, 0, 1};
};

// `renderer` is not owned and must outlive the back end (which frees its textures on destruction).
// Works with any SDL renderer, the software one on an SDL_Surface included.
std::unique_ptr<RenderBackend> createSdlRenderBackend(SDL_Renderer* renderer, const SdlFit& fit = SdlFit());

}  // namespace engine
