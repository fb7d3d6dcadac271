// Draw time of one frame of an instrument-like scene through the SDL back end: a 1136 x 1486 board,
// 42 string parts vibrating, the bridge overlay, 21 labels, menus and marks (about 150 nodes).
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/View.h"
#include "engine/sdl/SdlRenderBackend.h"
#include "engine/testing/TempDir.h"

namespace {

// Writes a w x h picture of one colour with some vertical shading (so it is not trivially uniform).
std::string writePicture(const std::string& dir, const std::string& name, int w, int h, Uint8 r, Uint8 g, Uint8 b,
                         Uint8 a) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < h; ++y) {
    const Uint8 shade = static_cast<Uint8>(200 + 55 * y / std::max(h, 1));
    for (int x = 0; x < w; ++x)
      static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] =
          SDL_MapRGBA(s->format, r * shade / 255, g * shade / 255, b * shade / 255, a);
  }
  const std::string path = dir + "/" + name;
  IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
  return path;
}

struct InstrumentScene {
  engine::Scene* scene = nullptr;
  engine::Node* board = nullptr;
  std::vector<engine::Sprite*> strings;  // the 42 parts
};

InstrumentScene buildScene(const std::string& dir) {
  InstrumentScene s;
  s.scene = engine::Scene::create();
  s.board = engine::Sprite::create(writePicture(dir, "board.png", 1136, 1486, 150, 30, 25, 255));
  s.board->setAnchorPoint(engine::Vec2(0, 0));
  s.board->setPosition(0, -300);
  s.scene->addChild(s.board);
  const std::string stringPicture = writePicture(dir, "string.png", 700, 4, 250, 245, 230, 255);
  for (int i = 0; i < 21; ++i) {
    const float y = 1400 - i * 62.0f;
    for (int part = 0; part < 2; ++part) {
      engine::Sprite* line = engine::Sprite::create(stringPicture);
      line->setAnchorPoint(engine::Vec2(part == 0 ? 1.0f : 0.0f, 0.5f));
      line->setPosition(560, y);
      line->setScaleX(part == 0 ? 0.5f + i * 0.01f : 0.7f - i * 0.01f);
      s.board->addChild(line, 100 + i, part == 0 ? 101 + i : 131 + i);
      s.strings.push_back(line);
    }
  }
  engine::Sprite* bridges = engine::Sprite::create(writePicture(dir, "top.png", 1136, 1486, 230, 200, 120, 90));
  bridges->setAnchorPoint(engine::Vec2(0, 0));
  s.board->addChild(bridges, 1000);
  for (int i = 0; i < 21; ++i) {
    engine::Label* label = engine::Label::createWithSystemFont(std::to_string(i % 7 + 1), "Helvetica", 24);
    label->setPosition(60 + i * 50.0f, 600);
    s.scene->addChild(label, 2000);
  }
  const std::string mark = writePicture(dir, "mark.png", 80, 80, 255, 220, 120, 160);
  for (int i = 0; i < 60; ++i) {
    engine::Sprite* m = engine::Sprite::create(mark);
    m->setPosition(40 + (i % 15) * 70.0f, 60 + (i / 15) * 120.0f);
    m->setScale(0.4f);
    m->setOpacity(180);
    s.scene->addChild(m, 1500);
  }
  return s;
}

// Vibration: the right parts swing in y scale and position a little, every frame.
void vibrate(InstrumentScene& s, int frame) {
  for (size_t i = 0; i < s.strings.size(); ++i) {
    const float phase = static_cast<float>(frame) * 0.9f + static_cast<float>(i);
    s.strings[i]->setScaleY(1.0f + 0.5f * std::sin(phase));
    s.strings[i]->setRotation(0.3f * std::sin(phase * 1.3f));
  }
}

void runFrames(benchmark::State& state, engine::View* view) {
  const engine::testing::TempDir temp("gz-render-bench");
  const std::string dir = temp.path();
  engine::FileUtils::getInstance()->setWritablePath(dir);
  engine::Director* director = engine::Director::getInstance();
  director->setOpenGLView(view);
  view->setDesignResolutionSize(1136, 640, engine::ResolutionPolicy::EXACT_FIT);
  InstrumentScene s = buildScene(dir);
  director->runWithScene(s.scene);
  director->mainLoop(1.0f / 60);
  int frame = 0;
  for (auto _ : state) {
    vibrate(s, frame++);
    director->mainLoop(1.0f / 60);
  }
  state.counters["nodes"] = static_cast<double>(s.board->getChildrenCount() + s.scene->getChildrenCount());
  director->reset();
}

// Software renderer over a 1136 x 640 memory surface: no display needed; the figure an Xvfb
// window with SDL's software renderer also gives.
void BM_InstrumentFrame_SoftwareRenderer(benchmark::State& state) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1136, 640, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  engine::View* view = new engine::View("bench", engine::createSdlRenderBackend(renderer));
  runFrames(state, view);
  view->release();
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
}
BENCHMARK(BM_InstrumentFrame_SoftwareRenderer)->Unit(benchmark::kMillisecond);

// A real window with SDL's default renderer (needs a display, e.g. Xvfb); skipped without one.
void BM_InstrumentFrame_Window(benchmark::State& state) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError("no display");
    return;
  }
  SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 1136, 640, SDL_WINDOW_SHOWN);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  if (!renderer) {
    state.SkipWithError("no renderer");
    if (window) SDL_DestroyWindow(window);
    return;
  }
  SDL_RendererInfo info;
  SDL_GetRendererInfo(renderer, &info);
  state.SetLabel(info.name);
  engine::View* view = new engine::View("bench", engine::createSdlRenderBackend(renderer));
  runFrames(state, view);
  view->release();
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
}
BENCHMARK(BM_InstrumentFrame_Window)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
