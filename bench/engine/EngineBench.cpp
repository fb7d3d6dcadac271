// Cost of one main-loop step for a tree shaped like the instrument scene: about 150 nodes,
// 60 running move / fade actions, 5 scheduled callbacks; null back end.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "engine/ActionManager.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/Sprite.h"
#include "engine/testing/Harness.h"

using namespace engine;

namespace {

void writePng(const std::string& path, uint32_t w, uint32_t h) {
  std::string b = "\x89PNG\r\n\x1a\n";
  auto put32 = [&b](uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<char>(v >> s));
  };
  put32(13);
  b += "IHDR";
  put32(w);
  put32(h);
  b.append("\x08\x06\x00\x00\x00", 5);
  put32(0);
  std::ofstream(path, std::ios::binary) << b;
}

// Board, 21 strings in two parts, 21 sparks, 21 labels, marks, scroll strip and thumb, a menu.
Scene* buildInstrumentLikeScene(const std::string& dir) {
  writePng(dir + "board.png", 1136, 1486);
  writePng(dir + "line.png", 400, 4);
  writePng(dir + "spark.png", 24, 24);
  writePng(dir + "button.png", 90, 90);
  FileUtils::getInstance()->setSearchPaths({dir});

  Scene* scene = Scene::create();
  Layer* layer = Layer::create();
  scene->addChild(layer);
  Sprite* board = Sprite::create("board.png");
  board->setPosition(568, 320);
  layer->addChild(board, 0, 0);
  int moves = 0, fades = 0;
  for (int i = 0; i < 21; ++i) {
    const float y = 60 + i * 25.0f;
    for (int part = 0; part < 2; ++part) {
      Sprite* line = Sprite::create("line.png");
      line->setPosition(part == 0 ? 300 : 800, y);
      board->addChild(line, 1, (part == 0 ? 101 : 131) + i);
      if (moves < 40) {  // vibrating strings
        line->runAction(
            RepeatForever::create(Sequence::create(MoveTo::create(0.048f, Vec2(line->getPositionX(), y + 0.5f)),
                                                   MoveTo::create(0.048f, Vec2(line->getPositionX(), y - 0.5f)))));
        ++moves;
      }
    }
    Sprite* spark = Sprite::create("spark.png");
    spark->setPosition(500, y);
    board->addChild(spark, 2, 201 + i);
    if (fades < 20) {  // fading sparks
      spark->runAction(RepeatForever::create(Sequence::create(FadeTo::create(0.3f, 0), FadeTo::create(0.3f, 255))));
      ++fades;
    }
    Label* label = Label::createWithSystemFont("1", "Arial", 18);
    label->setPosition(1000, y);
    board->addChild(label, 3);
    Node* mark = Node::create();
    board->addChild(mark, 4);
  }
  for (int i = 0; i < 40; ++i) layer->addChild(Node::create(), 5);  // teaching marks, misc.
  Sprite* strip = Sprite::create("button.png");
  layer->addChild(strip, 6);
  strip->addChild(Sprite::create("spark.png"), 1, 10000);
  Menu* menu =
      Menu::create(MenuItemImage::create("button.png", "button.png"), MenuItemImage::create("button.png", "button.png"),
                   MenuItemImage::create("button.png", "button.png"), nullptr);
  layer->addChild(menu, 7, 1000);
  // Five timers: the recording clock, a teaching step, three more per-frame updates.
  for (int i = 0; i < 5; ++i) {
    layer->schedule([](float dt) { benchmark::DoNotOptimize(dt); }, "timer" + std::to_string(i), i == 1 ? 0.5f : 0);
  }
  return scene;
}

int countNodes(const Node* node) {
  int n = 1;
  for (const Node* child : node->getChildren()) n += countNodes(child);
  return n;
}

void BM_MainLoopStepWithoutDrawing(benchmark::State& state) {
  engine::testing::Harness harness;
  Scene* scene = buildInstrumentLikeScene(harness.writablePath());
  harness.runScene(scene);
  Director* director = Director::getInstance();
  // Drawing is excluded: the scene's tree is hidden from visit (the first check it makes).
  scene->setVisible(false);
  for (auto _ : state) director->mainLoop(1.0f / 60);
  state.counters["nodes"] = countNodes(scene);
  state.counters["actions"] = static_cast<double>(director->getActionManager()->getNumberOfRunningActions());
  state.counters["callbacks"] = static_cast<double>(director->getScheduler()->entryCount());
}
BENCHMARK(BM_MainLoopStepWithoutDrawing);

// For comparison: the same step including the visit through the null back end.
void BM_MainLoopStepWithNullDrawing(benchmark::State& state) {
  engine::testing::Harness harness;
  Scene* scene = buildInstrumentLikeScene(harness.writablePath());
  harness.runScene(scene);
  Director* director = Director::getInstance();
  for (auto _ : state) director->mainLoop(1.0f / 60);
  state.counters["nodes"] = countNodes(scene);
}
BENCHMARK(BM_MainLoopStepWithNullDrawing);

}  // namespace
