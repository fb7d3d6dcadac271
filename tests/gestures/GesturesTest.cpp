// Playing with the fingers: plucks, glissandi, presses, the resting finger, tremolo by rubbing,
// crossing marks, the scroll thumb and the demonstration gate, as sounds, flags and nodes show them.
#include <algorithm>

#include "GestureFixture.h"
#include "engine/Sprite.h"

TEST_F(GestureTest, LiftOnTheRightPartPlucksOnceAtTheLift) {
  scrollToTop();
  began({{0, onRight(5)}});
  EXPECT_TRUE(pluckedStrings().empty());
  ended({{0, onRight(5)}});
  EXPECT_EQ(pluckedStrings(), std::vector<int>({5}));
  EXPECT_EQ(callsOf(Kind::PlayEffect)[0].file, "zheng_forte_2_1.mp3");
}

TEST_F(GestureTest, GlissandoPlucksTheStringsLeftInCrossingOrderAndTheLastAtTheLift) {
  struct Case {
    int from, to;
    std::vector<int> onMove;
  };
  const Case cases[] = {
      {3, 7, {3, 4, 5, 6}},
      {7, 3, {4, 5, 6, 7}},
      {5, 6, {5}},
      {6, 6, {}},
  };
  for (const Case& c : cases) {
    startZither();
    scrollToTop();
    began({{1, onRight(c.from)}});
    moved({{1, onRight(c.to)}});
    EXPECT_EQ(pluckedStrings(), c.onMove) << c.from << " -> " << c.to;
    ended({{1, onRight(c.to)}});
    std::vector<int> all = c.onMove;
    all.push_back(c.to);
    EXPECT_EQ(pluckedStrings(), all) << c.from << " -> " << c.to;
  }
}

TEST_F(GestureTest, MovesStartingOrEndingOffTheStringsPluckNothing) {
  scrollToTop();
  began({{0, {1100, viewYOf(3)}}});  // beyond the right ends
  moved({{0, onRight(6)}});
  moved({{0, {1100, viewYOf(2)}}});
  EXPECT_TRUE(pluckedStrings().empty());
}

TEST_F(GestureTest, WithTechniquesOffRubbingPlucksNothingUntilTheLift) {
  isSkill = false;
  began({{0, onRight(15)}});
  for (int step = 1; step <= 6; ++step) moved({{0, onRight(15, step % 2 ? 20.0f : 0.0f)}});
  EXPECT_TRUE(callsOf(Kind::PlayEffect).empty());
  EXPECT_FALSE(zither->xian(15).lunzhiOn);
  ended({{0, onRight(15)}});
  EXPECT_EQ(pluckedStrings(), std::vector<int>({15}));
}

TEST_F(GestureTest, PressOnTheLeftPartRaisesTheNextPluckUntilLifted) {
  scrollToTop();
  began({{0, onLeft(4)}});
  EXPECT_TRUE(zither->xian(4).pressed);
  EXPECT_TRUE(board()->getChildByTag(ZitherScene_iPhone::kSparkTagBase + 4)->isVisible());
  EXPECT_TRUE(callsOf(Kind::PlayEffect).empty()) << "a press sounds nothing by itself";
  harness->tap(onRight(4).x, onRight(4).y, 1);
  ASSERT_EQ(callsOf(Kind::PlayEffect).size(), 1u);
  EXPECT_FLOAT_EQ(callsOf(Kind::PlayEffect)[0].pitch, 1.12246f);

  ended({{0, onLeft(4)}});
  EXPECT_FALSE(zither->xian(4).pressed);
  EXPECT_FALSE(board()->getChildByTag(ZitherScene_iPhone::kSparkTagBase + 4)->isVisible());
  harness->tap(onRight(4).x, onRight(4).y, 1);
  ASSERT_EQ(callsOf(Kind::PlayEffect).size(), 2u);
  EXPECT_FLOAT_EQ(callsOf(Kind::PlayEffect)[1].pitch, 1.0f);
}

TEST_F(GestureTest, RubbingMoreThanFiveUnitsInOneMoveStartsTheTremolo) {
  struct Case {
    float dx;
    bool rolls;
  };
  for (const Case& c : {Case{5.0f, false}, Case{5.1f, true}, Case{-5.1f, true}}) {
    startZither();
    began({{0, onRight(15)}});
    moved({{0, onRight(15, c.dx)}});
    EXPECT_EQ(zither->xian(15).lunzhiOn, c.rolls) << "dx " << c.dx;
    ASSERT_EQ(loops().size(), c.rolls ? 1u : 0u) << "dx " << c.dx;
    if (c.rolls) {
      EXPECT_EQ(loops()[0].file, soundFiles[kXianCount + 15]);
    }
    ended({{0, onRight(15, c.dx)}});
    EXPECT_FALSE(zither->xian(15).lunzhiOn);
    if (c.rolls) {
      const auto stops = callsOf(Kind::StopEffect);
      ASSERT_EQ(stops.size(), 1u);
      EXPECT_EQ(stops[0].id, loops()[0].id);
      EXPECT_TRUE(pluckedStrings().empty()) << "the lift of a rolling finger does not pluck";
    }
  }
}

TEST_F(GestureTest, TremoloGoesOnWhileTheFingerStaysAndStopsWhenItLeavesTheString) {
  began({{0, onRight(15)}});
  moved({{0, onRight(15, 10)}});
  moved({{0, onRight(15, 11)}});  // small moves keep it rolling
  EXPECT_TRUE(zither->xian(15).lunzhiOn);
  EXPECT_EQ(loops().size(), 1u);
  moved({{0, onRight(16, 11)}});
  EXPECT_FALSE(zither->xian(15).lunzhiOn);
  EXPECT_EQ(callsOf(Kind::StopEffect).size(), 1u);
  // The loop stops before the glissando step, which then plucks the string the finger has left.
  EXPECT_EQ(pluckedStrings(), std::vector<int>({15}));
}

TEST_F(GestureTest, RestingFingerSoftensAPluckAndItsLiftDampsTheString) {
  began({{0, onRight(15)}, {1, onRight(14)}});
  moved({{0, onRight(15, 2)}});
  EXPECT_TRUE(zither->xian(15).xuanxianOn);
  moved({{1, onRight(16)}});  // another finger sweeps across the rested string
  EXPECT_EQ(pluckedStrings(), std::vector<int>({14}));
  const auto plays = callsOf(Kind::PlayEffect);
  ASSERT_EQ(plays.size(), 2u);
  EXPECT_FLOAT_EQ(plays[0].gain, 1.0f);
  EXPECT_EQ(plays[1].file, harmonicFileName(0, 15)) << "the rested string sounds its harmonic";
  EXPECT_FLOAT_EQ(plays[1].pitch, 1.0f);
  EXPECT_FLOAT_EQ(plays[1].pan, 0.0f);
  EXPECT_FLOAT_EQ(plays[1].gain, 0.5f);
  EXPECT_TRUE(zither->xian(15).bending);

  ended({{0, onRight(15, 2)}});  // the resting finger lifts: damped, not plucked
  EXPECT_EQ(callsOf(Kind::PlayEffect).size(), 2u);
  EXPECT_FALSE(zither->xian(15).bending);
  EXPECT_EQ(board()->getChildByTag(ZitherScene_iPhone::kRightPartTagBase + 15)->getNumberOfRunningActions(), 0u);
}

TEST_F(GestureTest, CrossingMarksShowOnEnteringAStringAndFollowARollingFinger) {
  auto marks = [this] {
    std::vector<engine::Node*> out;
    for (engine::Node* child : zither->getChildren())
      if (child->getLocalZOrder() == 1499) out.push_back(child);
    return out;
  };
  began({{0, onRight(15)}});
  moved({{0, onRight(16)}});
  ASSERT_EQ(marks().size(), 1u);
  EXPECT_EQ(marks()[0]->getPosition(), engine::Vec2(kRightX, (743.0f - xianY[16]) * 2.0f));
  EXPECT_FLOAT_EQ(marks()[0]->getScale(), 0.3f);

  for (int rub = 1; rub <= 20; ++rub) moved({{0, onRight(16, rub % 2 ? 10.0f : 0.0f)}});
  ASSERT_TRUE(zither->xian(16).lunzhiOn);
  const std::vector<engine::Node*> shown = marks();
  EXPECT_EQ(shown.size(), 21u) << "the entry mark, then one per move of the rolling finger";
  const float fingerY = 640.0f - viewYOf(16);
  bool spread = false;
  for (size_t n = 1; n < shown.size(); ++n) {
    EXPECT_LE(std::abs(shown[n]->getPositionY() - fingerY), 4.0f);
    EXPECT_EQ(shown[n]->getPositionY(), static_cast<float>(static_cast<int>(shown[n]->getPositionY())));
    spread = spread || shown[n]->getPositionY() != shown[1]->getPositionY();
  }
  EXPECT_TRUE(spread) << "the jitter moves the marks up and down";
  harness->advance(1.15f);
  EXPECT_TRUE(marks().empty()) << "each mark fades out and is removed after 1.1 s";
}

TEST_F(GestureTest, ScrollThumbDragsTheBoardAndClampsAtBothEnds) {
  engine::Node* thumb = zither->getChildByTag(ZitherScene_iPhone::kScrollThumbTag);
  const engine::Vec2 onThumb(1136 - 20, 640 - 52);
  began({{0, onThumb}});
  EXPECT_TRUE(harness->logContains("***scroll button"));
  struct Step {
    float viewY, thumbY, boardY;
  };
  const Step steps[] = {
      {300, 340, -(340.0f - 52) / 536 * 846},
      {630, 52, 0},    // 640 - 630 = 10 is below the lower limit
      {0, 588, -846},  // 640 is above the upper limit
      {-200, 588, -846},
  };
  for (const Step& s : steps) {
    moved({{0, {onThumb.x, s.viewY}}});
    EXPECT_FLOAT_EQ(thumb->getPositionY(), s.thumbY) << s.viewY;
    EXPECT_NEAR(board()->getPositionY(), s.boardY, 1e-3) << s.viewY;
  }
  ended({{0, {onThumb.x, 630}}});
  EXPECT_FLOAT_EQ(thumb->getPositionY(), 52);
  EXPECT_EQ(zither->scrollButton, nullptr);
  EXPECT_TRUE(callsOf(Kind::PlayEffect).empty()) << "no string reacts during a drag";
}

TEST_F(GestureTest, DemonstrationIgnoresEveryTouchTheThumbIncluded) {
  teaching = true;
  teachingMode = 0;
  engine::Node* thumb = zither->getChildByTag(ZitherScene_iPhone::kScrollThumbTag);
  began({{0, {1116, 588}}, {1, onLeft(19)}, {2, onRight(15)}});
  moved({{0, {1116, 300}}, {1, onLeft(18)}, {2, onRight(17, 20)}});
  ended({{0, {1116, 300}}, {1, onLeft(18)}, {2, onRight(17, 20)}});
  EXPECT_TRUE(audio()->getCallRecord().empty());
  EXPECT_FLOAT_EQ(thumb->getPositionY(), 52);
  EXPECT_EQ(board()->getPositionY(), 0);
  EXPECT_FALSE(zither->xian(19).pressed);
  EXPECT_FALSE(zither->xian(15).touched);

  teachingMode = 1;  // practice lets the fingers play
  harness->tap(onRight(15).x, onRight(15).y);
  EXPECT_EQ(pluckedStrings(), std::vector<int>({15}));
}

TEST_F(GestureTest, TenFingersAtOnceOnTenStrings) {
  board()->setPositionY(-30);  // strings 11..20 all on screen
  std::vector<engine::TouchPoint> down, rubbed;
  for (int f = 0; f < 10; ++f) {
    down.push_back({f, onRight(11 + f)});
    rubbed.push_back({f, onRight(11 + f, 12)});
  }
  began(down);
  ended(down);
  std::vector<int> plucked = pluckedStrings();
  std::sort(plucked.begin(), plucked.end());
  EXPECT_EQ(plucked, std::vector<int>({11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));

  audio()->clearCallRecord();
  began(down);
  moved(rubbed);
  EXPECT_EQ(loops().size(), 10u);
  for (int i = 11; i <= 20; ++i) EXPECT_TRUE(zither->xian(i).lunzhiOn) << i;
  ended(rubbed);
  EXPECT_EQ(callsOf(Kind::StopEffect).size(), 10u);
  for (int i = 11; i <= 20; ++i) EXPECT_FALSE(zither->xian(i).lunzhiOn) << i;
}

TEST_F(GestureTest, LiftJustOffARollingStringStopsItsTremoloWithTheLastFinger) {
  began({{0, onRight(15)}, {1, onLeft(17)}});
  moved({{0, onRight(15, 10)}});
  ASSERT_TRUE(zither->xian(15).lunzhiOn);
  // The lift is reported beyond the string's right end: no recogniser sees string 15 again.
  ended({{0, {1100, viewYOf(15)}}});
  EXPECT_TRUE(zither->xian(15).lunzhiOn) << "another finger is still down";
  ended({{1, onLeft(17)}});
  EXPECT_FALSE(zither->xian(15).lunzhiOn);
  EXPECT_FALSE(zither->xian(15).touched);
  ASSERT_EQ(callsOf(Kind::StopEffect).size(), 1u);
  EXPECT_EQ(callsOf(Kind::StopEffect)[0].id, loops()[0].id);
  harness->advance(0.2f);
  EXPECT_EQ(board()->getChildByTag(ZitherScene_iPhone::kTremoloLabelTagBase + 15), nullptr);
}

TEST_F(GestureTest, KeyPlucksSoundOpenOrPressedForThatPluckOnly) {
  zither->pluckFromKey(4, false);
  zither->pluckFromKey(4, true);
  zither->pluckFromKey(4, false);
  zither->pluckFromKey(21, true);  // no such string
  const auto plays = callsOf(Kind::PlayEffect);
  ASSERT_EQ(plays.size(), 3u);
  EXPECT_FLOAT_EQ(plays[0].pitch, 1.0f);
  EXPECT_FLOAT_EQ(plays[1].pitch, 1.12246f);
  EXPECT_FLOAT_EQ(plays[2].pitch, 1.0f);
  EXPECT_FALSE(zither->xian(4).pressed);
  EXPECT_FLOAT_EQ(zither->xian(4).anyinPitch, 1.0f);
  EXPECT_TRUE(harness->logContains("yinjieArray[25] = seven--_ipad.png")) << "the pressed label shows";

  teaching = true;
  teachingMode = 0;
  zither->pluckFromKey(4, false);
  EXPECT_EQ(callsOf(Kind::PlayEffect).size(), 3u) << "the demonstration plays alone";
}

TEST_F(GestureTest, KeyPluckOfARollingStringLeavesItsTremoloAlone) {
  began({{0, onRight(15)}});
  moved({{0, onRight(15, 6)}});
  ASSERT_TRUE(zither->xian(15).lunzhiOn);
  audio()->clearCallRecord();
  zither->pluckFromKey(15, false);
  EXPECT_TRUE(callsOf(Kind::PlayEffect).empty()) << "a lift on a rolling string plucks nothing either";
  zither->pluckFromKey(14, false);
  EXPECT_EQ(pluckedStrings(), std::vector<int>{14});
}

TEST_F(GestureTest, ThumbRebuiltUnderADragIsNotUsedByTheDrag) {
  began({{0, {1136 - 20, 640 - 52}}});
  ASSERT_NE(zither->scrollButton, nullptr);
  engine::Director::getInstance()->pushScene(engine::Scene::create());
  harness->step();
  zitherTypes = 0;  // a skin chosen while the instrument was covered
  ispush = true;
  engine::Director::getInstance()->popScene();
  harness->step();
  EXPECT_EQ(zither->scrollButton, nullptr);
  moved({{0, {1136 - 20, 300}}});  // must not reach the removed thumb (checked under ASan)
  ended({{0, {1136 - 20, 300}}});
  EXPECT_FLOAT_EQ(zither->getChildByTag(ZitherScene_iPhone::kScrollThumbTag)->getPositionY(), 52);
}
