// Frames are drawn only when they would look different: a changed or added node, a running
// action, a scene change, a resized window or an asked-for redraw; an idle scene draws nothing.
#include <gtest/gtest.h>

#include <functional>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/NullRenderBackend.h"
#include "engine/Scene.h"
#include "engine/View.h"
#include "engine/testing/Harness.h"

using namespace engine;

class RedrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene = Scene::create();
    box = LayerColor::create(Color4B(200, 10, 10, 255), 100, 50);
    scene->addChild(box);
    harness.runScene(scene);
  }
  // Frames the back end drew during `frames` steps.
  int drawnIn(int frames = 1) {
    const int before = harness.backend()->counters().frames;
    harness.step(1.0f / 60, frames);
    return harness.backend()->counters().frames - before;
  }

  engine::testing::Harness harness;
  Scene* scene = nullptr;
  LayerColor* box = nullptr;
};

TEST_F(RedrawTest, AnIdleSceneDrawsNothingAndEachKindOfChangeDrawsOnce) {
  EXPECT_EQ(drawnIn(10), 0) << "nothing changed since the first frame";
  EXPECT_EQ(harness.backend()->counters().lastFrameRectDraws, 1) << "the frame on screen is the full one";

  struct Change {
    const char* name;
    std::function<void()> apply;
  };
  const Change changes[] = {
      {"moved", [&] { box->setPositionX(box->getPositionX() + 0.5f); }},
      {"recoloured", [&] { box->setColor(Color3B(1, 2, 3)); }},
      {"faded", [&] { box->setOpacity(100); }},
      {"hidden", [&] { box->setVisible(false); }},
      {"shown", [&] { box->setVisible(true); }},
      {"node added", [&] { scene->addChild(LayerColor::create(Color4B(0, 0, 0, 255), 5, 5)); }},
      {"clear colour", [&] { Director::getInstance()->setClearColor(Color4F(0.1f, 0, 0, 1)); }},
      {"window resized", [&] { Director::getInstance()->getOpenGLView()->setFrameSize(800, 600); }},
      {"redraw asked (contents lost)", [&] { Director::getInstance()->requestRedraw(); }},
  };
  for (const Change& c : changes) {
    c.apply();
    EXPECT_EQ(drawnIn(), 1) << c.name;
    EXPECT_EQ(drawnIn(5), 0) << c.name << ", then idle again";
  }
}

TEST_F(RedrawTest, ARunningActionDrawsEveryFrameUntilItEnds) {
  box->runAction(MoveBy::create(0.5f, Vec2(100, 0)));
  EXPECT_EQ(drawnIn(20), 20);
  harness.step(1.0f / 60, 20);
  EXPECT_EQ(drawnIn(10), 0) << "the action is over";
  box->runAction(DelayTime::create(1.0f));
  EXPECT_EQ(drawnIn(10), 0) << "an action that changes nothing on screen draws nothing";
}

TEST_F(RedrawTest, ASceneChangeDraws) {
  Scene* next = Scene::create();
  next->addChild(LayerColor::create(Color4B(10, 200, 10, 255), 100, 50));
  Director::getInstance()->replaceScene(next);
  EXPECT_EQ(drawnIn(), 1);
  EXPECT_EQ(drawnIn(3), 0);
}
