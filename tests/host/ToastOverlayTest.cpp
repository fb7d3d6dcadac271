// The local host's toast in the headless engine: drawn last on the running scene at the lower middle,
// fully visible for 2 s then fading out, a newer toast waiting its turn, following scene switches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ToastOverlay.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Scene.h"
#include "engine/testing/Harness.h"

namespace {

std::string toastText(engine::Node* toast) {
  for (engine::Node* child : toast->getChildren()) {
    if (auto* label = dynamic_cast<engine::Label*>(child)) return label->getString();
  }
  return "(no label)";
}

class ToastOverlayTest : public ::testing::Test {
 protected:
  engine::testing::Harness harness;
  host::ToastOverlay overlay;
  engine::Scene* scene = nullptr;
  void SetUp() override {
    scene = engine::Scene::create();
    scene->addChild(engine::LayerColor::create(engine::Color4B(200, 0, 0, 255)), 100000);
    harness.runScene(scene);
  }
};

TEST_F(ToastOverlayTest, ShowsAboveTheSceneAtTheLowerMiddleThenFadesAndGoes) {
  overlay.show("再次点击返回键退出");
  engine::Node* toast = overlay.currentToast();
  ASSERT_NE(toast, nullptr);
  harness.step();
  EXPECT_EQ(toast->getParent(), scene);
  EXPECT_EQ(scene->getChildren().back(), toast) << "drawn after everything the scene holds";
  EXPECT_EQ(toastText(toast), "再次点击返回键退出");
  EXPECT_FLOAT_EQ(toast->getPosition().x, 568);
  EXPECT_LT(toast->getPosition().y, 320);
  EXPECT_TRUE(toast->isCascadeOpacityEnabled());

  harness.advance(1.9f);
  EXPECT_EQ(toast->getOpacity(), 255);
  harness.advance(0.35f);  // about halfway through the fade
  EXPECT_GT(toast->getOpacity(), 60);
  EXPECT_LT(toast->getOpacity(), 200);
  harness.advance(0.3f);
  EXPECT_EQ(overlay.currentToast(), nullptr);
  EXPECT_EQ(scene->getChildrenCount(), 1u);
}

// A notice shown while another is on screen waits its turn and then has its own full time: tapping
// 视频 while recording and choosing 保存并离开 shows the save notice, then the video notice.
TEST_F(ToastOverlayTest, ANewToastWaitsUntilTheOneOnScreenHasGoneThenHasItsFullTime) {
  overlay.show("录音已保存到 /data/recordings/20270103-070000/");
  harness.advance(0.1f);
  overlay.show("桌面版暂不提供视频课程");
  overlay.show("");
  harness.step();
  EXPECT_EQ(toastText(overlay.currentToast()), "录音已保存到 /data/recordings/20270103-070000/");
  EXPECT_EQ(overlay.waitingCount(), 1u);
  harness.advance(1.7f);
  EXPECT_EQ(overlay.currentToast()->getOpacity(), 255) << "the first keeps its full time";
  harness.advance(0.75f);  // the first has faded out
  ASSERT_NE(overlay.currentToast(), nullptr);
  EXPECT_EQ(toastText(overlay.currentToast()), "桌面版暂不提供视频课程");
  EXPECT_EQ(scene->getChildrenCount(), 2u) << "the layer and one toast";
  harness.advance(1.9f);
  EXPECT_EQ(overlay.currentToast()->getOpacity(), 255) << "the second has its own 2 s";
  harness.advance(0.7f);
  EXPECT_EQ(overlay.currentToast(), nullptr);
  EXPECT_EQ(overlay.waitingCount(), 0u);
}

// What is on screen, and what waits, after a second notice at 1.5 s.
TEST_F(ToastOverlayTest, ARepeatedNoticeIsShownOnceAndOneThatSaysMoreTakesItsPlace) {
  struct Case {
    std::vector<std::string> shown;  // the first at 0 s, the others at 1.5 s
    std::string onScreen;
    size_t waiting;
    bool fullTimeAgain;  // still fully visible 1.9 s after the second
  };
  const std::vector<Case> cases = {
      {{"再次点击返回键退出", "再次点击返回键退出"}, "再次点击返回键退出", 0, true},
      {{"磁盘已满，录音已停止", "磁盘已满，录音已停止。录音已保存到 /d/"},
       "磁盘已满，录音已停止。录音已保存到 /d/",
       0,
       true},
      {{"a", "b", "b"}, "a", 1, false},
      {{"a", "b", "b and more"}, "a", 1, false},
      {{"a", "b", "a"}, "a", 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.shown));
    host::ToastOverlay toasts;
    toasts.show(c.shown[0]);
    harness.advance(1.5f);
    for (size_t i = 1; i < c.shown.size(); ++i) toasts.show(c.shown[i]);
    harness.step();
    ASSERT_NE(toasts.currentToast(), nullptr);
    EXPECT_EQ(toastText(toasts.currentToast()), c.onScreen);
    EXPECT_EQ(toasts.waitingCount(), c.waiting);
    harness.advance(1.9f);
    const bool full = toasts.currentToast() && toastText(toasts.currentToast()) == c.onScreen &&
                      toasts.currentToast()->getOpacity() == 255;
    EXPECT_EQ(full, c.fullTimeAgain);
    harness.advance(10);
  }
  {
    host::ToastOverlay toasts;
    toasts.show("on screen");
    for (int i = 0; i < 20; ++i) toasts.show("waiting " + std::to_string(i));
    EXPECT_EQ(toasts.waitingCount(), host::ToastOverlay::kMaxWaiting) << "the queue is bounded";
  }
}

TEST_F(ToastOverlayTest, FollowsPushedAndReplacingScenesAndStillFades) {
  overlay.show("notice");
  engine::Node* toast = overlay.currentToast();
  harness.step();
  engine::Scene* pushed = engine::Scene::create();
  engine::Director::getInstance()->pushScene(pushed);
  harness.step(1.0f / 60, 2);
  EXPECT_EQ(toast->getParent(), pushed);
  engine::Scene* replacing = engine::Scene::create();
  engine::Director::getInstance()->replaceScene(replacing);
  harness.step(1.0f / 60, 2);
  EXPECT_EQ(toast->getParent(), replacing);
  harness.advance(2.6f);
  EXPECT_EQ(overlay.currentToast(), nullptr);
  EXPECT_EQ(replacing->getChildrenCount(), 0u);
}

}  // namespace
