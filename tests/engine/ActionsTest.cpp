// Actions land exactly on their end values and frames: carried-over time in Sequence and Repeat,
// RepeatForever stopped by tag, Spawn, FadeTo, clone, completion callbacks.
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Scene.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60;

class ActionsTest : public SceneFixture {
 protected:
  Node* node = nullptr;
  void SetUp() override {
    SceneFixture::SetUp();
    node = Node::create();
    node->setPosition(100, 200);
    scene->addChild(node);
  }
};

TEST_F(ActionsTest, MoveToOfFortyEightMsEndsExactlyOnItsTargetOnTheThirdFrame) {
  node->runAction(MoveTo::create(0.048f, Vec2(130.3f, 180.7f)));
  harness.step(kFrame, 2);
  EXPECT_NE(node->getPosition(), Vec2(130.3f, 180.7f));
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
  harness.step(kFrame, 1);  // 0.05 s passes 0.048 s
  EXPECT_EQ(node->getPosition(), Vec2(130.3f, 180.7f));
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RepeatOfTenPairsEndsExactlyOnTheFramePassingItsDurationThenRunsCompletion) {
  const Vec2 p(300.25f, 400.5f);
  node->setPosition(p);
  int completions = 0;
  Vec2 positionAtCompletion;
  auto* pair = Sequence::create(MoveTo::create(0.048f, p + Vec2(0, 0.5f)), MoveTo::create(0.048f, p - Vec2(0, 0.5f)));
  node->runAction(Sequence::create(Repeat::create(pair, 10), CallFunc::create([&] {
                                     ++completions;
                                     positionAtCompletion = node->getPosition();
                                   }),
                                   nullptr));
  harness.step(kFrame, 57);  // 0.95 s
  EXPECT_EQ(completions, 0);
  EXPECT_NE(node->getPosition(), p - Vec2(0, 0.5f));
  harness.step(kFrame, 1);  // 0.9667 s passes 0.96 s
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(positionAtCompletion, p - Vec2(0, 0.5f));
  EXPECT_EQ(node->getPosition(), p - Vec2(0, 0.5f));
  harness.step(kFrame, 10);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, LeftOverTimeCarriesIntoTheNextActionOfASequence) {
  // 0.05 s frames against 0.03 s parts: each frame crosses a boundary.
  node->setPosition(0, 0);
  node->runAction(Sequence::create(MoveBy::create(0.03f, Vec2(30, 0)), MoveBy::create(0.03f, Vec2(0, 30))));
  harness.step(0.05f, 1);
  EXPECT_NEAR(node->getPositionX(), 30, 1e-4);
  EXPECT_NEAR(node->getPositionY(), 20, 1e-3);  // 0.02 s of the second part
  harness.step(0.05f, 1);
  EXPECT_NEAR(node->getPositionY(), 30, 1e-4);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RepeatForeverRunsUntilStoppedByTag) {
  Action* spin = RepeatForever::create(RotateBy::create(0.5f, 90));
  spin->setTag(7);
  node->runAction(spin);
  node->runAction(MoveBy::create(10, Vec2(10, 0)));  // other actions keep running
  harness.step(kFrame, 60 * 3);
  EXPECT_NEAR(node->getRotation(), 540, 0.05);
  EXPECT_EQ(node->getActionByTag(7), spin);
  node->stopActionByTag(7);
  EXPECT_EQ(node->getActionByTag(7), nullptr);
  const float rotation = node->getRotation();
  harness.step(kFrame, 30);
  EXPECT_EQ(node->getRotation(), rotation);
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionsTest, SpawnRunsItsPartsTogetherAndLastsAsLongAsTheLongest) {
  node->setOpacity(0);
  bool done = false;
  node->runAction(Sequence::create(
      Spawn::create(MoveTo::create(0.5f, Vec2(0, 0)), FadeTo::create(1.0f, 200), ScaleTo::create(0.25f, 2.0f, 3.0f)),
      CallFunc::create([&] { done = true; })));
  harness.step(kFrame, 15);  // 0.25 s
  EXPECT_EQ(node->getScaleX(), 2.0f);
  EXPECT_EQ(node->getScaleY(), 3.0f);
  EXPECT_NEAR(node->getPositionX(), 50, 0.01);
  EXPECT_NEAR(node->getOpacity(), 50, 1);
  harness.step(kFrame, 15);
  EXPECT_EQ(node->getPosition(), Vec2(0, 0));
  EXPECT_FALSE(done);
  harness.step(kFrame, 30);
  EXPECT_EQ(node->getOpacity(), 200);
  EXPECT_TRUE(done);
}

TEST_F(ActionsTest, FadesEndAtTheirExactOpacity) {
  struct Case {
    uint8_t start;
    FiniteTimeAction* (*make)();
    uint8_t end;
  } cases[] = {
      {255, [] { return static_cast<FiniteTimeAction*>(FadeTo::create(0.3f, 77)); }, 77},
      {10, [] { return static_cast<FiniteTimeAction*>(FadeIn::create(0.2f)); }, 255},
      {240, [] { return static_cast<FiniteTimeAction*>(FadeOut::create(0.7f)); }, 0},
  };
  for (const Case& c : cases) {
    node->setOpacity(c.start);
    node->runAction(c.make());
    harness.step(kFrame, 60);
    EXPECT_EQ(node->getOpacity(), c.end);
  }
}

TEST_F(ActionsTest, CloneIsIndependentAndCallFuncNReceivesItsNode) {
  Node* other = Node::create();
  scene->addChild(other);
  std::vector<Node*> seen;
  auto* original = Sequence::create(DelayTime::create(0.1f), MoveBy::create(0.1f, Vec2(10, 0)),
                                    CallFuncN::create([&](Node* n) { seen.push_back(n); }));
  node->setPosition(0, 0);
  other->setPosition(0, 0);
  node->runAction(original);
  harness.step(kFrame, 6);
  other->runAction(original->clone());  // a fresh copy starts from the beginning
  harness.step(kFrame, 6);
  EXPECT_EQ(node->getPositionX(), 10);
  EXPECT_NEAR(other->getPositionX(), 0, 1e-3);
  harness.step(kFrame, 6);
  EXPECT_EQ(other->getPositionX(), 10);
  EXPECT_EQ(seen, (std::vector<Node*>{node, other}));
}

TEST_F(ActionsTest, BadArgumentsAreRefusedWithALogLine) {
  EXPECT_EQ(Sequence::create(MoveBy::create(1, Vec2()), static_cast<FiniteTimeAction*>(nullptr), DelayTime::create(1)),
            nullptr);
  EXPECT_EQ(Sequence::createWithVector({}), nullptr);
  EXPECT_EQ(Repeat::create(nullptr, 3), nullptr);
  EXPECT_EQ(node->runAction(nullptr), nullptr);
  EXPECT_EQ(harness.logCount("refused"), 4u);
}

}  // namespace
