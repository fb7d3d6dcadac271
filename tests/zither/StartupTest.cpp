// Start-up through the native entry point and the application delegate, the opening scene's
// hand-over after 3.0 s or at a tap, background and foreground, and the alert layer's choice buttons.
#include "ZitherFixture.h"
#include "app/AppEntry.h"
#include "engine/Actions.h"
#include "engine/Application.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/View.h"
#include "help/CoolLoadingLayer_iPhone.h"
#include "help/RotateLayer.h"

namespace {

bool runsOpeningScene(engine::Scene* scene) {
  for (engine::Node* child : scene->getChildren()) {
    if (dynamic_cast<CoolLoadingLayer_iPhone*>(child) != nullptr) return true;
  }
  return false;
}

}  // namespace

TEST_F(HarnessTest, EntryPointLogsAndLaunchSetsUpTheAppThenOpensTheInstrument) {
  harness->clearLog();
  zither_app_init(nullptr);
  ASSERT_EQ(harness->logLines().size(), 1u);
  EXPECT_EQ(harness->logLines().front().tag, "main");
  auto* app = dynamic_cast<AppDelegate*>(engine::Application::getInstance());
  ASSERT_NE(app, nullptr);

  app->initGLContextAttrs();
  const engine::GLContextAttrs attrs = engine::View::getGLContextAttrs();
  EXPECT_EQ(attrs.red + attrs.green + attrs.blue + attrs.alpha, 32);
  EXPECT_EQ(attrs.depth, 24);
  EXPECT_EQ(attrs.stencil, 8);

  engine::Director* director = engine::Director::getInstance();
  director->setAnimationInterval(1.0 / 30);
  director->setDisplayStats(true);
  engine::FileUtils::getInstance()->setSearchPaths({});
  ASSERT_TRUE(app->applicationDidFinishLaunching());
  EXPECT_EQ(director->getWinSize(), engine::Size(1136, 640));
  EXPECT_EQ(director->getOpenGLView()->getResolutionPolicy(), engine::ResolutionPolicy::EXACT_FIT);
  EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60);
  EXPECT_FALSE(director->isDisplayStats());
  const auto& paths = engine::FileUtils::getInstance()->getSearchPaths();
  ASSERT_EQ(paths.size(), 27u);
  EXPECT_EQ(paths.front(), "zh-Hans.lproj");
  EXPECT_EQ(paths[1], "Audio_Res");
  EXPECT_EQ(paths[2], "Audio_Res/Sound");
  EXPECT_EQ(paths.back(), "Pic_Res/uploadLoading");

  harness->step();
  ASSERT_NE(director->getRunningScene(), nullptr);
  EXPECT_TRUE(runsOpeningScene(director->getRunningScene()));
  const auto plays = callsOf(engine::AudioCall::Kind::PlayEffect);
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0].file, "loading.mp3");
  EXPECT_FALSE(plays[0].loop);
  EXPECT_FLOAT_EQ(plays[0].pitch, 1.0f);
  EXPECT_FLOAT_EQ(plays[0].gain, 1.0f);

  // The running scene is untouched by background and foreground; no frames pass in between.
  engine::Scene* opening = director->getRunningScene();
  const uint64_t frames = director->getTotalFrames();
  app->applicationDidEnterBackground();
  EXPECT_FALSE(director->isAnimationRunning());
  harness->step(0.5f, 20);
  EXPECT_EQ(director->getTotalFrames(), frames);
  app->applicationWillEnterForeground();
  EXPECT_TRUE(director->isAnimationRunning());
  EXPECT_EQ(director->getRunningScene(), opening);

  zither_app_init(nullptr);  // once per process: the delegate stays the same
  EXPECT_EQ(engine::Application::getInstance(), app);
}

TEST_F(HarnessTest, OpeningHandsOverAtThreeSecondsWhateverItsAnimationsDo) {
  engine::Scene* opening = CoolLoadingLayer_iPhone::createScene();
  harness->runScene(opening);  // one frame of 1/60 s
  // Stopping every picture's animation does not hold the hand-over back.
  for (engine::Node* layer : opening->getChildren()) {
    for (engine::Node* picture : layer->getChildren()) picture->stopAllActions();
  }
  harness->step(0.05f, 58);  // 2.9 s + 1/60
  EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), opening);
  harness->step(0.05f, 2);  // past 3.0 s; the switch takes effect on the following frame
  harness->step();
  engine::Scene* running = engine::Director::getInstance()->getRunningScene();
  EXPECT_NE(running, opening);
  EXPECT_NE(zitherOf(running), nullptr);
  EXPECT_FALSE(callsOf(engine::AudioCall::Kind::StopAllEffects).empty());
}

TEST_F(HarnessTest, ATapSkipsTheOpeningAndTheTimerDoesNotHandOverTwice) {
  engine::Scene* opening = CoolLoadingLayer_iPhone::createScene();
  harness->runScene(opening);
  harness->step(0.05f, 10);  // half a second in
  harness->tap(568, 320);
  harness->step();
  engine::Scene* instrument = engine::Director::getInstance()->getRunningScene();
  ASSERT_NE(instrument, opening);
  EXPECT_NE(zitherOf(instrument), nullptr);
  EXPECT_FALSE(callsOf(engine::AudioCall::Kind::StopAllEffects).empty());
  harness->tap(568, 320);    // a second tap lands on the instrument, not on a second hand-over
  harness->step(0.05f, 80);  // past the opening's own 3 s
  EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), instrument);
}

TEST_F(HarnessTest, OpeningPicturesStartTransparentWithTheirTags) {
  engine::Scene* opening = CoolLoadingLayer_iPhone::createScene();
  auto* layer = dynamic_cast<CoolLoadingLayer_iPhone*>(opening->getChildren().at(0));
  ASSERT_NE(layer, nullptr);
  EXPECT_FALSE(layer->portrait);
  for (int tag = 1; tag <= 6; ++tag) {
    engine::Node* picture = layer->getChildByTag(tag);
    ASSERT_NE(picture, nullptr) << tag;
    EXPECT_EQ(picture->getLocalZOrder(), tag);
    EXPECT_EQ(picture->getOpacity(), 0);
    EXPECT_FLOAT_EQ(picture->getScale(), 1.0f);
  }
  EXPECT_EQ(layer->getChildByTag(1)->getPosition(), engine::Vec2(568, 320));
  EXPECT_EQ(layer->getChildByTag(2)->getPosition(), engine::Vec2(568, 640 - 366));
  EXPECT_EQ(layer->getChildByTag(6)->getPosition(), engine::Vec2(360, 640 - 354));
  harness->runScene(opening);
  harness->advance(2.5f);
  EXPECT_EQ(layer->getChildByTag(1)->getOpacity(), 255);
  EXPECT_EQ(layer->getChildByTag(4)->getOpacity(), 0);  // logo 2 has faded out again
}

namespace {

struct RecordingDelegate : RotateLayerDelegate {
  std::vector<int> tags;
  void catchButtonTag(int tag) override { tags.push_back(tag); }
};

}  // namespace

TEST_F(HarnessTest, ChoiceButtonsReportTheirTagToTheDelegate) {
  engine::Scene* scene = engine::Scene::create();
  RotateLayer* alert = RotateLayer::createWithColor(engine::Color4B(0, 0, 0, 0));
  ASSERT_NE(alert, nullptr);
  EXPECT_TRUE(alert->phonePictures);
  scene->addChild(alert);
  RecordingDelegate delegate;
  alert->setRotateLayerDelegate(&delegate);
  EXPECT_EQ(alert->getRotateLayerDelegate(), &delegate);
  alert->showWithWhichAlertView(RotateAlertChoice);
  harness->runScene(scene);

  ASSERT_NE(alert->choiceBackground, nullptr);
  // Four buttons: the background grows below the three-button one's top edge (520).
  EXPECT_EQ(alert->choiceBackground->getPosition(), engine::Vec2(568, 270));
  engine::Node* menu = alert->choiceBackground->getChildren().at(0);
  EXPECT_EQ(menu->getLocalZOrder(), 10);
  ASSERT_EQ(menu->getChildrenCount(), 4u);
  auto centreOnScreen = [&](int tag) {
    engine::Node* button = menu->getChildByTag(tag);
    const engine::Size size = button->getContentSize();
    const engine::Vec2 world = button->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
    return engine::Vec2(world.x, 640 - world.y);
  };
  EXPECT_FLOAT_EQ(centreOnScreen(1).y, 302.5f) << "demonstration where the three-button choice had it";
  const engine::Vec2 second = centreOnScreen(2);
  harness->tap(second.x, second.y, 1);
  EXPECT_EQ(delegate.tags, std::vector<int>{2});

  // Timed practice (tag 4) shows between practice and cancel (tag 3, last).
  const engine::Vec2 timed = centreOnScreen(4);
  EXPECT_GT(timed.y, second.y);
  EXPECT_LT(timed.y, centreOnScreen(3).y);
  harness->tap(timed.x, timed.y, 3);
  EXPECT_EQ(delegate.tags, (std::vector<int>{2, 4}));

  const engine::Vec2 third = centreOnScreen(3);
  alert->setRotateLayerDelegate(nullptr);
  harness->tap(third.x, third.y, 2);
  EXPECT_EQ(delegate.tags, (std::vector<int>{2, 4}));
}

TEST_F(HarnessTest, AlertTypesOtherThanWaitingAndChoiceAddNothing) {
  RotateLayer* alert = RotateLayer::createWithColor(engine::Color4B(0, 0, 0, 0));
  alert->showWithWhichAlertView(0);
  alert->showWithWhichAlertView(3);
  EXPECT_EQ(alert->getChildrenCount(), 0u);
  alert->showWithWhichAlertView(RotateAlertWaiting);
  ASSERT_EQ(alert->getChildrenCount(), 1u);
  EXPECT_EQ(alert->getChildren()[0]->getPosition(), engine::Vec2(568, 320));
}
