// The screen row of page 1 (画面: 拉伸 / 原比例) and the help pages on a phone's screen: the choice is
// stored and lays out every scene for the screen's shape at once; every button takes a finger.
#include <fstream>
#include <sstream>

#include "HelpFixture.h"
#include "PhoneScreen.h"
#include "app/StoredSettings.h"

namespace {

// Column point (x, y below the top) on the window as it is now.
engine::Vec2 columnPoint(float x, float y) {
  return engine::Vec2((engine::Director::getInstance()->getWinSize().width - 960) / 2 + x, y);
}

}  // namespace

TEST_F(HelpTest, TheScreenRowLaysEverySceneOutForTheWindowsShapeAndIsRemembered) {
  const StretchAfterwards restore;
  usePhoneScreen(kPhoneScreens[0]);  // a phone, stretched as by default
  harness->step();
  openHelp(1);
  const float stretchedX = zither->getChildByTag(ZitherScene_iPhone::kBoardTag)
                               ->getChildByTag(ZitherScene_iPhone::kRightPartTagBase + 14)
                               ->getPositionX();
  EXPECT_FALSE(rowItem(help->huamianMenu, 1)->isEnabled()) << "stretch is the one chosen";
  HelpScene_iPhone* before = help;

  const engine::Vec2 ratio = columnPoint(480, 140);
  harness->tap(ratio.x, ratio.y);
  EXPECT_EQ(screenFit, kScreenKeepRatio);
  harness->step();
  const engine::Size win = engine::Director::getInstance()->getWinSize();
  EXPECT_NEAR(win.width, 640.0f * 915 / 412, 0.01);
  help = runningHelp();
  ASSERT_NE(help, nullptr);
  EXPECT_NE(help, before) << "the page was laid out again";
  EXPECT_EQ(nowpage, 1);
  EXPECT_FALSE(rowItem(help->huamianMenu, -1)->isEnabled()) << "the new page shows the choice";
  EXPECT_NEAR(help->redMini->getPositionX(), columnPoint(360, 0).x, 0.01) << "the column is centred on the wider page";
  EXPECT_GT(zither->getChildByTag(ZitherScene_iPhone::kBoardTag)
                ->getChildByTag(ZitherScene_iPhone::kRightPartTagBase + 14)
                ->getPositionX(),
            stretchedX * 1.2f)
      << "the board below was widened too";

  std::ifstream file(harness->writablePath() + "UserDefault.xml");
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_NE(text.str().find("key=\"screenFit\" type=\"int\" value=\"1\""), std::string::npos) << text.str();
  screenFit = kScreenStretch;
  loadStoredScreenFit();
  EXPECT_EQ(screenFit, kScreenKeepRatio) << "read back at the next start";
}

TEST_F(HelpTest, EveryButtonOfTheHelpPagesTakesAFingerOnAPhone) {
  const StretchAfterwards restore;
  for (const PhoneScreen& screen : kPhoneScreens) {
    SCOPED_TRACE(screen.what);
    usePhoneScreen(screen);
    harness->step();
    for (int page : {1, 2, 3}) {
      openHelp(page);
      EXPECT_EQ(touchTargetProblems(help->getParent()), std::vector<std::string>{}) << "page " << page;
      if (page == 1) {
        // Scrolled to its end: the rows that went off the top take no neighbour's place.
        drag(60, 600, -30, 12);
        EXPECT_EQ(touchTargetProblems(help->getParent()), std::vector<std::string>{}) << "page 1 scrolled";
        const engine::Node* heading = help->faqMenu->getChildren().front();
        EXPECT_GT(heading->getParent()->convertToWorldSpace(heading->getPosition()).y, 0);
      }
      help->back(nullptr);
      harness->step();
    }
    // Unscrolled, page 1's FAQ heading lies wholly on the screen, above the page buttons' row.
    openHelp(1);
    const engine::Node* heading = help->faqMenu->getChildren().front();
    const engine::Rect box = heading->getBoundingBox();
    const float bottom = heading->getParent()->convertToWorldSpace(box.origin).y;
    EXPECT_GE(bottom, 0) << "the heading is not cut off at the bottom";
    help->back(nullptr);
    harness->step();
  }
}
