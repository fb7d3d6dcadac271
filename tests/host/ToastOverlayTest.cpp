// The local host's toast in the headless engine: drawn last on the running scene at the lower middle,
// fully visible for 2 s then fading out, replaced by a newer toast, following scene switches.
#include <gtest/gtest.h>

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

TEST_F(ToastOverlayTest, ANewToastReplacesTheOldAndAnEmptyOneShowsNothing) {
  overlay.show("first");
  harness.advance(1.5f);
  overlay.show("second");
  overlay.show("");
  harness.step();
  ASSERT_NE(overlay.currentToast(), nullptr);
  EXPECT_EQ(toastText(overlay.currentToast()), "second");
  EXPECT_EQ(scene->getChildrenCount(), 2u) << "the layer and one toast";
  harness.advance(1.9f);
  EXPECT_EQ(overlay.currentToast()->getOpacity(), 255) << "the new toast has its own 2 s";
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
