// Each touch keeps its own rest, cancelled touches let go of what they held without plucking, and a
// finger leaving a string greys neither of its parts.
#include "GestureFixture.h"
#include "engine/EventDispatcher.h"

namespace {

engine::Color3B colourOf(engine::Node* node) { return node->getColor(); }
const engine::Color3B kWhite(255, 255, 255);
const engine::Color3B kGrey(155, 155, 155);

}  // namespace

TEST_F(GestureTest, TapOfASecondFingerOnARestedStringIsSoftAndTheRestingLiftDamps) {
  began({{0, onRight(15)}});
  moved({{0, onRight(15, 2)}});  // finger 0 rests on string 15
  harness->tap(onRight(15, 30).x, onRight(15).y, 1);
  const auto plays = callsOf(Kind::PlayEffect);
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0].file, harmonicFileName(0, 15)) << "soft: the tapping finger's lift leaves finger 0's rest";
  EXPECT_FLOAT_EQ(plays[0].gain, 0.5f);
  EXPECT_TRUE(zither->xian(15).xuanxianOn);
  EXPECT_TRUE(zither->xian(15).bending);

  ended({{0, onRight(15, 2)}});
  EXPECT_EQ(callsOf(Kind::PlayEffect).size(), 1u) << "the resting finger's lift damps, it does not pluck";
  EXPECT_FALSE(zither->xian(15).xuanxianOn);
  EXPECT_FALSE(zither->xian(15).bending);
}

TEST_F(GestureTest, TwoRestingFingersOnOneStringKeepItRestedUntilBothLeave) {
  began({{0, onRight(15)}, {1, onRight(15, 60)}});
  moved({{0, onRight(15, 2)}, {1, onRight(15, 62)}});
  moved({{0, onRight(16, 2)}});  // finger 0 goes on to string 16
  EXPECT_TRUE(zither->xian(15).xuanxianOn) << "finger 1 still rests on 15";
  EXPECT_TRUE(zither->xian(16).xuanxianOn);
  moved({{1, onRight(17, 62)}});
  EXPECT_FALSE(zither->xian(15).xuanxianOn);
}

TEST_F(GestureTest, CancelledRubbingFingerStopsTheLoopWithoutAPluck) {
  began({{0, onRight(15)}, {1, onLeft(17)}});
  moved({{0, onRight(15, 10)}});
  ASSERT_TRUE(zither->xian(15).lunzhiOn);
  ASSERT_EQ(loops().size(), 1u);
  harness->touchesCancelled({{0, onRight(15, 10)}});
  EXPECT_FALSE(zither->xian(15).lunzhiOn) << "another finger is still down, the cancelled one let go";
  ASSERT_EQ(callsOf(Kind::StopEffect).size(), 1u);
  EXPECT_EQ(callsOf(Kind::StopEffect)[0].id, loops()[0].id);
  EXPECT_TRUE(pluckedStrings().empty());
  EXPECT_TRUE(zither->xian(17).pressed) << "the other finger's press stays";
}

TEST_F(GestureTest, CancellingEveryTouchLetsGoOfPressRestAndHighlights) {
  scrollToTop();
  began({{0, onLeft(4)}, {1, onRight(6)}});
  moved({{1, onRight(6, 2)}});
  ASSERT_TRUE(zither->xian(4).pressed);
  ASSERT_TRUE(zither->xian(6).xuanxianOn);
  engine::Director::getInstance()->getEventDispatcher()->cancelAllTouches();
  EXPECT_TRUE(callsOf(Kind::PlayEffect).empty()) << "a cancel plucks nothing";
  EXPECT_FALSE(zither->xian(4).pressed);
  EXPECT_FALSE(zither->xian(6).xuanxianOn);
  EXPECT_FALSE(zither->xian(6).touched);
  EXPECT_FALSE(board()->getChildByTag(ZitherScene_iPhone::kSparkTagBase + 4)->isVisible());
  EXPECT_EQ(colourOf(board()->getChildByTag(ZitherScene_iPhone::kLeftPartTagBase + 4)), kWhite);
  EXPECT_EQ(colourOf(board()->getChildByTag(ZitherScene_iPhone::kRightPartTagBase + 6)), kWhite);
  harness->tap(onRight(6).x, onRight(6).y, 2);
  EXPECT_EQ(pluckedStrings(), std::vector<int>{6}) << "the next tap plucks normally";
}

TEST_F(GestureTest, LeavingARightPartForTheNextStringsLeftPartLeavesNoGreyBehind) {
  scrollToTop();
  began({{0, onRight(5)}});
  EXPECT_EQ(colourOf(board()->getChildByTag(ZitherScene_iPhone::kRightPartTagBase + 5)), kGrey);
  moved({{0, onLeft(6)}});
  EXPECT_EQ(colourOf(board()->getChildByTag(ZitherScene_iPhone::kRightPartTagBase + 5)), kWhite);
  EXPECT_EQ(colourOf(board()->getChildByTag(ZitherScene_iPhone::kLeftPartTagBase + 5)), kWhite);
  EXPECT_EQ(colourOf(board()->getChildByTag(ZitherScene_iPhone::kLeftPartTagBase + 6)), kGrey);
}
