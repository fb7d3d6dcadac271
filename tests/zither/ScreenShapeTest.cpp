// The instrument on a phone's screen and in a wide window: laid out for the screen's shape the board
// widens (strings longer, the strip at the right edge, the side menu at the left, buttons round), a
// finger reaches every button, and the stretched default stays as it was.
#include "PhoneScreen.h"
#include "ZitherFixture.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"

TEST_F(ZitherTest, TheBoardIsLaidOutForTheScreensShapeAndEveryButtonTakesAFinger) {
  const StretchAfterwards restore;
  for (const PhoneScreen& screen : kPhoneScreens) {
    SCOPED_TRACE(screen.what);
    usePhoneScreen(screen);
    harness->step();
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const float wantWidth = screen.fit == kScreenStretch ? 1136 : 640 * screen.cssWidth / screen.cssHeight;
    EXPECT_NEAR(win.width, wantWidth, 0.01);
    EXPECT_FLOAT_EQ(win.height, 640);

    // The strings reach across the widened board; the strip hangs at the right edge; the side menu
    // stays at the left, its buttons unstretched.
    const float widen = win.width / 1136;
    for (int i : {0, 20}) {
      engine::Node* right = rightPart(i);
      ASSERT_NE(right, nullptr);
      EXPECT_NEAR(right->getPositionX(), (xianGeometry[i].bridge + 44) * 2 * widen, 0.01) << i;
      EXPECT_NEAR(right->getBoundingBox().getMaxX(), (xianGeometry[i].right + 44) * 2 * widen, 0.5) << i;
      EXPECT_FLOAT_EQ(right->getScaleY(), 1.0f) << "the string's thickness stays";
    }
    engine::Node* strip = zither->getChildByTag(ZitherScene_iPhone::kScrollStripTag);
    ASSERT_NE(strip, nullptr);
    EXPECT_FLOAT_EQ(strip->getBoundingBox().getMaxX(), win.width);
    EXPECT_FLOAT_EQ(strip->getScaleX(), 1.0f);
    engine::Node* more =
        boardChild(ZitherScene_iPhone::kSideMenuTag)->getChildByTag(ZitherScene_iPhone::kMoreButtonTag);
    ASSERT_NE(more, nullptr);
    EXPECT_FLOAT_EQ(more->getPositionX(), 100);
    EXPECT_FLOAT_EQ(more->getScaleX(), more->getScaleY()) << "a round button stays round";

    // A pluck where the widened board has its strings, beyond the design's right ends.
    const float x = ((xianGeometry[14].bridge + xianGeometry[14].right) / 2 + 44) * 2 * widen;
    EXPECT_EQ(zither->whichXianToTap(engine::Vec2(x, 640 - (restY(14) + board()->getPositionY()))), 14);

    EXPECT_EQ(engine::touchTargetsOf(zither->getParent()).size(), 4u) << "three side buttons and the strip";
    EXPECT_EQ(touchTargetProblems(zither->getParent()), std::vector<std::string>{}) << "on the board";
    zither->showMoreMenu(nullptr);
    harness->step(0.2f);
    EXPECT_EQ(touchTargetProblems(zither->getParent()), std::vector<std::string>{}) << "with the more pop-up";
    zither->showMoreMenu(nullptr);  // again: it closes
    harness->step(0.2f);
  }
}

TEST_F(ZitherTest, BackToTheStretchedFitTheBoardIsAsTheDesignDrawsIt) {
  const StretchAfterwards restore;
  const float bridgeX = rightPart(14)->getPositionX();
  const float thumbY = zither->getChildByTag(ZitherScene_iPhone::kScrollThumbTag)->getPositionY();
  usePhoneScreen(kPhoneScreens[1]);
  harness->step();
  EXPECT_GT(rightPart(14)->getPositionX(), bridgeX * 1.2f);
  usePhoneScreen(kPhoneScreens[0]);
  harness->step();
  EXPECT_FLOAT_EQ(rightPart(14)->getPositionX(), bridgeX);
  EXPECT_FLOAT_EQ(rightPart(14)->getScaleX(), 1.0f);
  EXPECT_FLOAT_EQ(zither->getChildByTag(ZitherScene_iPhone::kScrollThumbTag)->getPositionY(), thumbY);
}
