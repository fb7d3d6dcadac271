// Scheduled callbacks: every frame, by interval, once after a delay, paused off screen, and
// unscheduled from inside themselves.
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60;

class SchedulerTest : public SceneFixture {};

TEST_F(SchedulerTest, IntervalZeroRunsEveryFrameAndIntervalsRunOnTime) {
  int everyFrame = 0, everyQuarter = 0, once = 0;
  float totalDt = 0;
  scene->schedule([&](float dt) { ++everyFrame, totalDt += dt; }, "frame");
  scene->schedule([&](float) { ++everyQuarter; }, "quarter", 0.25f);
  scene->scheduleOnce([&](float) { ++once; }, "once", 1.0f);
  harness.step(kFrame, 59);
  EXPECT_EQ(everyFrame, 59);
  EXPECT_EQ(everyQuarter, 3);
  EXPECT_EQ(once, 0);
  harness.step(kFrame, 1);  // 1.0 s
  EXPECT_EQ(everyQuarter, 4);
  EXPECT_EQ(once, 1);
  EXPECT_NEAR(totalDt, 1.0f, 1e-5);
  harness.step(kFrame, 120);
  EXPECT_EQ(once, 1);
  EXPECT_FALSE(scene->isScheduled("once"));
  EXPECT_EQ(everyQuarter, 12);
}

TEST_F(SchedulerTest, UnscheduleFromInsideTheCallbackAndRescheduleTheSameKey) {
  int runs = 0, rescheduled = 0;
  scene->schedule(
      [&](float) {
        ++runs;
        scene->unschedule("tick");
      },
      "tick");
  // A once-callback that schedules itself again with a new delay, as a step timer does.
  std::function<void(float)> step = [&](float) {
    ++rescheduled;
    scene->unschedule("step");
    if (rescheduled < 3) scene->scheduleOnce(step, "step", 0.5f);
  };
  scene->scheduleOnce(step, "step", 0.5f);
  harness.step(kFrame, 200);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(rescheduled, 3);
}

TEST_F(SchedulerTest, CallbacksOfNodesOffScreenWaitAndRemovalWithCleanupStopsThem) {
  Node* offScreen = Node::create();  // never added
  offScreen->retain();
  Node* child = Node::create();
  int offRuns = 0, childRuns = 0;
  offScreen->schedule([&](float) { ++offRuns; }, "a");
  scene->addChild(child);
  child->schedule([&](float) { ++childRuns; }, "b");
  harness.step(kFrame, 5);
  EXPECT_EQ(offRuns, 0);
  EXPECT_EQ(childRuns, 5);

  child->retain();
  scene->removeChild(child, false);  // kept for re-adding: paused, not cancelled
  harness.step(kFrame, 5);
  EXPECT_EQ(childRuns, 5);
  scene->addChild(child);
  harness.step(kFrame, 1);
  EXPECT_EQ(childRuns, 6);
  scene->removeChild(child, true);
  EXPECT_FALSE(child->isScheduled("b"));
  scene->addChild(child);
  harness.step(kFrame, 3);
  EXPECT_EQ(childRuns, 6);
  child->release();
  offScreen->release();
}

}  // namespace
