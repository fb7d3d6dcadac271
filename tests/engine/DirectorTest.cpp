// Director: push / pop / replace keep or drop scenes' state, pause and resume them; the stopped
// frame loop; the autorelease pool; exact-fit window conversion; the application delegate.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Actions.h"
#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/View.h"
#include "engine/testing/Harness.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60;

// Counts its enter and exit calls and its frames.
class CountingScene : public Scene {
 public:
  static CountingScene* create() { return createAndInit<CountingScene>(); }
  bool init() override {
    Scene::init();
    schedule([this](float) { ++frames; }, "frames");
    return true;
  }
  void onEnter() override {
    Scene::onEnter();
    ++enters;
  }
  void onExit() override {
    Scene::onExit();
    ++exits;
  }
  int enters = 0, exits = 0, frames = 0;
};

class DirectorTest : public ::testing::Test {
 protected:
  engine::testing::Harness harness;
  Director* director = Director::getInstance();
};

TEST_F(DirectorTest, PushKeepsTheCoveredSceneAndPopResumesIt) {
  auto* base = CountingScene::create();
  base->setPosition(0, 0);
  base->runAction(MoveBy::create(1, Vec2(60, 0)));
  base->retain();
  harness.runScene(base);
  harness.step(kFrame, 10);
  EXPECT_EQ(base->frames, 10);  // the entering step runs the scheduler before the switch

  auto* top = CountingScene::create();
  director->pushScene(top);
  harness.step(kFrame, 1);  // the switch happens in this step
  EXPECT_EQ(director->getRunningScene(), top);
  EXPECT_EQ(base->exits, 1);
  const int framesWhenCovered = base->frames;
  const float xWhenCovered = base->getPositionX();
  harness.step(kFrame, 30);
  EXPECT_EQ(base->frames, framesWhenCovered);
  EXPECT_EQ(base->getPositionX(), xWhenCovered);
  EXPECT_EQ(top->frames, 30);

  director->popScene();
  harness.step(kFrame, 1);
  EXPECT_EQ(director->getRunningScene(), base);
  EXPECT_EQ(base->enters, 2);
  harness.step(kFrame, 5);
  EXPECT_EQ(base->frames, framesWhenCovered + 5);
  EXPECT_GT(base->getPositionX(), xWhenCovered);
  EXPECT_EQ(base->getNumberOfRunningActions(), 1u);
  base->release();
}

TEST_F(DirectorTest, ReplaceDropsTheOldSceneAndPoppingTheLastEndsTheApp) {
  auto* first = CountingScene::create();
  first->retain();
  harness.runScene(first);
  auto* second = CountingScene::create();
  director->replaceScene(second);
  harness.step(kFrame);
  EXPECT_EQ(director->getRunningScene(), second);
  EXPECT_EQ(director->getSceneStackSize(), 1u);
  EXPECT_EQ(first->exits, 1);
  EXPECT_FALSE(first->isScheduled("frames")) << "a replaced scene is cleaned up";
  EXPECT_EQ(first->getReferenceCount(), 1u) << "only the test holds it";
  first->release();

  director->runWithScene(CountingScene::create());
  EXPECT_TRUE(harness.logContains("runWithScene ignored"));
  EXPECT_FALSE(director->isEndRequested());
  director->popScene();
  EXPECT_TRUE(director->isEndRequested());
}

TEST_F(DirectorTest, StoppedAnimationSkipsWholeFramesUntilStarted) {
  auto* scene = CountingScene::create();
  harness.runScene(scene);
  const uint64_t frames = director->getTotalFrames();
  director->stopAnimation();
  harness.step(kFrame, 20);
  EXPECT_EQ(director->getTotalFrames(), frames);
  EXPECT_EQ(scene->frames, 0);
  director->startAnimation();
  harness.step(kFrame, 2);
  EXPECT_EQ(scene->frames, 2);
}

TEST_F(DirectorTest, AutoreleasedObjectsLiveUntilTheEndOfTheFrame) {
  bool destroyed = false;
  struct Probe : Scene {
    bool* flag = nullptr;
    ~Probe() override { *flag = true; }
  };
  auto* probe = new Probe();
  probe->flag = &destroyed;
  probe->autorelease();
  EXPECT_FALSE(destroyed);
  harness.step(kFrame);
  EXPECT_TRUE(destroyed);
}

TEST_F(DirectorTest, ExactFitStretchesTheDesignAreaInBothDirections) {
  View* view = director->getOpenGLView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(director->getWinSize(), Size(1136, 640));
  view->setFrameSize(1024, 768);  // 4:3 window
  EXPECT_EQ(director->getWinSize(), Size(1136, 640)) << "scenes never see the window size";
  const Vec2 corner = view->windowToDesign(Vec2(1024, 768));
  EXPECT_FLOAT_EQ(corner.x, 1136);
  EXPECT_FLOAT_EQ(corner.y, 640);
  const Vec2 middle = view->windowToDesign(Vec2(256, 384));
  EXPECT_FLOAT_EQ(middle.x, 284);
  EXPECT_FLOAT_EQ(middle.y, 320);
}

TEST_F(DirectorTest, TheApplicationDelegateRegistersItself) {
  struct App : Application {
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override { Director::getInstance()->stopAnimation(); }
    void applicationWillEnterForeground() override { Director::getInstance()->startAnimation(); }
  };
  EXPECT_EQ(Application::getInstance(), nullptr);
  {
    App app;
    EXPECT_EQ(Application::getInstance(), &app);
    Application::getInstance()->applicationDidEnterBackground();
    EXPECT_FALSE(director->isAnimationRunning());
    Application::getInstance()->applicationWillEnterForeground();
    EXPECT_TRUE(director->isAnimationRunning());
  }
  EXPECT_EQ(Application::getInstance(), nullptr);
}

}  // namespace
