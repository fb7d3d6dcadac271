// A real screenshot of the instrument drawn by the SDL back end on a software surface: the string
// pictures lie on their rest heights across the board, and the picture is saved for a look.
#include <SDL.h>

#include <cstdint>

#include "ZitherFixture.h"
#include "engine/View.h"
#include "engine/sdl/SdlRenderBackend.h"

namespace {

struct Rgb {
  int r, g, b;
  int brightness() const { return (r + g + b) / 3; }
};

Rgb pixelAt(SDL_Surface* surface, int x, int y) {
  const auto* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
  const uint32_t value = reinterpret_cast<const uint32_t*>(row)[x];
  uint8_t r, g, b;
  SDL_GetRGB(value, surface->format, &r, &g, &b);
  return {r, g, b};
}

}  // namespace

TEST_F(HarnessTest, ScreenshotShowsTheStringsOnTheirRestHeights) {
  if (!resourceExists("red_bg_iphone-hd.jpg")) GTEST_SKIP() << "pictures not generated";
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1136, 640, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(surface, nullptr) << SDL_GetError();
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  ASSERT_NE(renderer, nullptr) << SDL_GetError();
  {
    engine::View* view = new engine::View("screenshot", engine::createSdlRenderBackend(renderer));
    view->setFrameSize(1136, 640);
    engine::Director::getInstance()->setOpenGLView(view);
    view->release();

    engine::Scene* scene = ZitherScene_iPhone::createScene();
    harness->runScene(scene);
    ZitherScene_iPhone* zither = zitherOf(scene);
    zither->setXianWithTag(101 + 17, true);  // one grey left part, as under a pressing finger
    zither->setSparkWithIndex(17, true, (75 + 160 + 88) * 1.0f);
    zither->startXianActionWithIndex(18);
    harness->step();
    SDL_RenderPresent(renderer);
    SDL_SaveBMP(surface, (resourcesDir() + "/../zither_screenshot.bmp").c_str());

    // Strings 14..20 are on screen unscrolled; each string's right part is light on its rest row,
    // and darker board shows halfway between two strings.
    for (int i = 14; i <= 20; ++i) {
      const int y = 640 - static_cast<int>((743 - xianY[i]) * 2);
      const int x = static_cast<int>((xianGeometry[i].bridge + 40 + 44) * 2);
      // String 18 swings half a unit about its rest, so its brightest row within one pixel counts.
      Rgb onString = pixelAt(surface, x, y);
      for (int dy = -1; dy <= 1; ++dy) {
        const Rgb near = pixelAt(surface, x, y + dy);
        if (near.brightness() > onString.brightness()) onString = near;
      }
      const int gapY = i < 20 ? 640 - static_cast<int>(1486 - (xianY[i] + xianY[i + 1])) : y + 12;
      const Rgb between = pixelAt(surface, x, gapY);
      EXPECT_GT(onString.brightness(), between.brightness() + 30)
          << "string " << i << " at (" << x << ", " << y << "): " << onString.brightness() << " vs "
          << between.brightness();
    }
    harness->shutdown();  // drops the view and its textures before the renderer goes
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
}
