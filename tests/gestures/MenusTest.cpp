// The scene's buttons and the back key: side menu and recording widgets, the "NEW" badge across
// restarts, the more pop-up with its fades and its gate on the strings, navigation, back twice to quit.
#include <cstdio>

#include "GestureFixture.h"
#include "Platform/HostBridge.h"
#include "engine/Clock.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/UserDefault.h"

namespace {

// A host that has every method and remembers the toasts and the video page calls.
class RecordingHost : public NoHostBridge {
 public:
  bool showToast(const std::string& text) override {
    toasts.push_back(text);
    return true;
  }
  bool transToVideo() override {
    ++videoPages;
    return true;
  }
  bool marksVideoNew() const override { return videoNew; }
  std::vector<std::string> toasts;
  int videoPages = 0;
  bool videoNew = true;
};

}  // namespace

class MenuTest : public GestureTest {
 protected:
  void SetUp() override {
    HostBridge::setCurrent(&host);
    GestureTest::SetUp();
  }
  void TearDown() override { HostBridge::setCurrent(nullptr); }

  engine::Menu* sideMenu() const { return dynamic_cast<engine::Menu*>(board()->getChildByTag(1000)); }
  engine::MenuItem* sideItem(int tag) const { return dynamic_cast<engine::MenuItem*>(sideMenu()->getChildByTag(tag)); }
  engine::Node* popUp() const { return board()->getChildByTag(1101); }
  // Window point of a side-menu item's centre, as a view point for a tap.
  engine::Vec2 viewPointOf(engine::Node* item) const {
    const engine::Vec2 world = item->getParent()->convertToWorldSpace(item->getPosition());
    return {world.x, 640 - world.y};
  }
  void tapItem(engine::Node* item) {
    const engine::Vec2 p = viewPointOf(item);
    harness->tap(p.x, p.y, 7);
  }

  RecordingHost host;
};

TEST_F(MenuTest, SideMenuRecordingWidgetsAndHiddenStopButtonAreBuilt) {
  ASSERT_NE(sideMenu(), nullptr);
  struct Case {
    int tag;
    float y;
  };
  for (const Case& c : {Case{21, 300}, Case{11, 170}, Case{1, 60}}) {
    engine::MenuItem* item = sideItem(c.tag);
    ASSERT_NE(item, nullptr) << c.tag;
    EXPECT_EQ(item->getPosition(), engine::Vec2(100, c.y)) << c.tag;
  }
  auto* toggle = dynamic_cast<engine::MenuItemToggle*>(sideItem(21));
  ASSERT_NE(toggle, nullptr);
  EXPECT_EQ(toggle->getSubItems().size(), 2u);
  auto* more = dynamic_cast<engine::MenuItemSprite*>(sideItem(11));
  EXPECT_EQ(more->getSelectedImage()->getColor(), engine::Color3B(166, 166, 166));

  auto* clock = dynamic_cast<engine::Label*>(board()->getChildByTag(911));
  ASSERT_NE(clock, nullptr);
  EXPECT_EQ(clock->getString(), "00:00");
  EXPECT_FLOAT_EQ(clock->getFontSize(), 15);
  EXPECT_EQ(clock->getPosition(), engine::Vec2(100, 240));
  ASSERT_NE(board()->getChildByTag(901), nullptr);

  engine::Node* stop = zither->getChildByTag(99999);
  ASSERT_NE(stop, nullptr);
  EXPECT_FALSE(stop->isVisible());
  EXPECT_EQ(stop->getLocalZOrder(), 99999);
}

TEST_F(MenuTest, BadgeGoesAfterOnePlatformPressAndStaysAwayAfterARestart) {
  engine::Node* platform = sideItem(1);
  ASSERT_NE(zither->newBadge, nullptr);
  EXPECT_EQ(platform->getChildrenCount(), 3u);
  EXPECT_EQ(zither->newBadge->getParent(), platform);
  EXPECT_EQ(zither->newBadge->getPosition(),
            engine::Vec2(platform->getContentSize().width, platform->getContentSize().height));

  tapItem(platform);
  EXPECT_EQ(zither->newBadge, nullptr);
  EXPECT_EQ(host.videoPages, 1);
  EXPECT_TRUE(harness->logContains("***platformTouched ..."));
  EXPECT_TRUE(callsOf(Kind::PlayEffect).empty()) << "the tap went to the button, not the strings";

  engine::UserDefault::getInstance()->reset();  // forget memory: the setting must come from the file
  startZither();
  EXPECT_EQ(zither->newBadge, nullptr);
  EXPECT_EQ(sideItem(1)->getChildrenCount(), 2u) << "the normal and selected pictures only";
}

TEST_F(MenuTest, NoBadgeWhereTheHostHasNothingNewBehindVideo) {
  host.videoNew = false;
  startZither();
  EXPECT_EQ(zither->newBadge, nullptr);
  EXPECT_EQ(sideItem(1)->getChildrenCount(), 2u) << "the normal and selected pictures only";
}

TEST_F(MenuTest, MoreButtonOpensAndClosesThePopUpWithFades) {
  tapItem(sideItem(11));
  ASSERT_TRUE(zither->isMoreMenuShow());
  EXPECT_TRUE(harness->logContains("***showMoreMenu ..."));
  EXPECT_EQ(popUp()->getPosition(), engine::Vec2(44 + 90, 170));
  engine::Node* menu = popUp()->getChildByTag(1011);
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(menu->getChildByTag(101), nullptr);
  ASSERT_NE(menu->getChildByTag(201), nullptr);
  EXPECT_EQ(menu->getChildByTag(101)->getPosition(), engine::Vec2(260, 85));
  EXPECT_EQ(menu->getChildByTag(201)->getPosition(), engine::Vec2(400, 85));
  // The buttons sit at the middle of the background picture, inside it.
  const engine::Size panel = popUp()->getContentSize();
  EXPECT_FLOAT_EQ(panel.height / 2, 85.0f) << "background " << panel.width << " x " << panel.height;
  for (int tag : {101, 201}) {
    const engine::Rect button = menu->getChildByTag(tag)->getBoundingBox();
    EXPECT_GE(button.getMinY(), 0.0f) << tag;
    EXPECT_LE(button.getMaxY(), panel.height) << tag;
    EXPECT_LE(button.getMaxX(), panel.width) << tag;
  }
  EXPECT_FALSE(sideItem(1)->isEnabled());
  EXPECT_FALSE(sideItem(21)->isEnabled());
  EXPECT_TRUE(sideItem(11)->isEnabled());
  harness->step(0.05f, 3);
  EXPECT_EQ(popUp()->getOpacity(), 255);
  EXPECT_EQ(menu->getOpacity(), 255);

  tapItem(sideItem(1));  // disabled while the pop-up is open
  EXPECT_EQ(host.videoPages, 0);

  tapItem(sideItem(11));  // the second press closes it
  EXPECT_TRUE(sideItem(1)->isEnabled());
  EXPECT_TRUE(zither->isMoreMenuShow()) << "it stays until its fade-out has finished";
  harness->step(0.05f, 1);
  EXPECT_LT(popUp()->getOpacity(), 255);
  harness->step(0.05f, 2);
  EXPECT_FALSE(zither->isMoreMenuShow());

  zitherTypes = 0;  // the modern skin's pop-up picture
  tapItem(sideItem(11));
  ASSERT_TRUE(zither->isMoreMenuShow());
  zitherTypes = 1;
}

TEST_F(MenuTest, TappingTheStringsWithThePopUpOpenClosesItAndSoundsNothing) {
  zither->showMoreMenu(nullptr);
  harness->step(0.05f, 3);
  began({{0, onRight(15)}, {1, onLeft(17)}});
  moved({{0, onRight(16, 20)}, {1, onLeft(18)}});
  EXPECT_EQ(zither->moreMenuTouch, 1);
  ended({{0, onRight(16, 20)}, {1, onLeft(18)}});
  EXPECT_EQ(zither->moreMenuTouch, 0);
  harness->step(0.05f, 3);
  EXPECT_FALSE(zither->isMoreMenuShow());
  EXPECT_TRUE(callsOf(Kind::PlayEffect).empty());
  EXPECT_FALSE(zither->xian(17).pressed);

  harness->tap(onRight(15).x, onRight(15).y);  // closed: the strings play again
  EXPECT_EQ(pluckedStrings(), std::vector<int>({15}));
}

TEST_F(MenuTest, SongListHelpAndTunerCloseThePopUpAndKeepTheInstrumentUsable) {
  for (int button : {101, 201, 301}) {
    nowpage = 7;
    zither->showMoreMenu(nullptr);
    harness->step(0.05f, 3);
    tapItem(popUp()->getChildByTag(1011)->getChildByTag(button));
    harness->step(0.05f, 3);
    // The song list, help or tuner is pushed; the pop-up's fade ends once the instrument is back.
    EXPECT_NE(engine::Director::getInstance()->getRunningScene(), zither->getParent()) << button;
    engine::Director::getInstance()->popScene();
    harness->step(0.05f, 3);
    EXPECT_FALSE(zither->isMoreMenuShow()) << button;
    EXPECT_EQ(nowpage, button == 201 ? 1 : 7);
    EXPECT_TRUE(sideMenu()->isEnabled()) << button;
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), zither->getParent());
  }
}

// A finger held on a string (resting, or rolling a tremolo) while another opens a page lifts on that
// page: the board lets it go as the page covers it, and nothing is left sounding or touched.
TEST_F(MenuTest, FingersOnTheStringsWhenAPageOpensAreLetGo) {
  for (int button : {101, 201}) {
    SCOPED_TRACE(button);
    startZither();
    began({{0, onRight(12)}});
    moved({{0, onRight(12, 10)}});  // a rub: the string rolls
    ASSERT_TRUE(zither->xian(12).lunzhiOn);
    tapItem(sideItem(11));
    harness->step(0.2f);
    tapItem(popUp()->getChildByTag(1011)->getChildByTag(button));
    harness->step(1.0f / 60);
    ASSERT_NE(engine::Director::getInstance()->getRunningScene(), zither->getParent());
    ended({{0, onRight(12, 10)}});  // on the page
    engine::Director::getInstance()->popScene();
    harness->step(1.0f / 60);
    EXPECT_FALSE(zither->xian(12).touched);
    EXPECT_FALSE(zither->xian(12).lunzhiOn);
    EXPECT_FALSE(zither->xian(12).xuanxianOn);
    EXPECT_EQ(callsOf(Kind::StopEffect).size(), 1u) << "the tremolo's loop is stopped";
  }
}

TEST_F(MenuTest, BackTwiceWithinTheWindowQuitsLaterShowsTheNoticeAgain) {
  engine::Director* director = engine::Director::getInstance();
  struct Press {
    int64_t at;
    bool quits;
  };
  const Press presses[] = {{1000, false}, {1003, false}, {1005, true}};
  for (const Press& p : presses) {
    engine::setFakeWallClock(p.at);
    harness->keyReleased(engine::KeyCode::BACK);
    EXPECT_EQ(director->isEndRequested(), p.quits) << "press at " << p.at;
    EXPECT_TRUE(harness->logContains("CurrentTimeSec: " + std::to_string(p.at)));
  }
  EXPECT_EQ(host.toasts, std::vector<std::string>({"再次点击返回键退出", "再次点击返回键退出"}));
  EXPECT_EQ(zither->lastBackKeyTime, 1003);
  std::FILE* settings = std::fopen(engine::UserDefault::getInstance()->getFilePath().c_str(), "r");
  EXPECT_NE(settings, nullptr) << "settings are flushed before the quit";
  if (settings != nullptr) std::fclose(settings);
}

TEST_F(MenuTest, OtherKeysLeaveTheBackKeyRuleAlone) {
  engine::setFakeWallClock(2000);
  harness->keyReleased(engine::KeyCode::ESCAPE);
  harness->keyReleased(engine::KeyCode::MENU);
  EXPECT_TRUE(host.toasts.empty());
  EXPECT_EQ(zither->lastBackKeyTime, 0);
  harness->keyReleased(engine::KeyCode::BACK);
  EXPECT_EQ(host.toasts.size(), 1u);
  EXPECT_FALSE(engine::Director::getInstance()->isEndRequested());
}

TEST_F(MenuTest, StopButtonEndsALessonAndRecordToggleSwitches) {
  teaching = true;
  teachingMode = 1;
  zither->xianBoard().setEnabled(3, false);
  zither->getChildByTag(99999)->setVisible(true);
  auto* stopMenu = zither->getChildByTag(99999);
  tapItem(stopMenu->getChildren()[0]);
  EXPECT_FALSE(teaching);
  EXPECT_TRUE(zither->xian(3).enabled);
  EXPECT_FALSE(zither->getChildByTag(99999)->isVisible());
  EXPECT_TRUE(harness->logContains("***interruptEndTeach ..."));

  auto* toggle = dynamic_cast<engine::MenuItemToggle*>(sideItem(21));
  tapItem(toggle);
  EXPECT_EQ(toggle->getSelectedIndex(), 1u);
  EXPECT_TRUE(harness->logContains("***recordToggleTouched ..."));
  zither->interruptRecord();
  EXPECT_EQ(toggle->getSelectedIndex(), 0u);
  EXPECT_FALSE(zither->isRecording);
}

TEST_F(MenuTest, TremoloLeftByAnOffStringLiftStopsWhenTheLastFingerLiftsOnAButton) {
  began({{0, onRight(15)}});
  moved({{0, onRight(15, 10)}});
  ASSERT_TRUE(zither->xian(15).lunzhiOn);
  const engine::Vec2 onMore = viewPointOf(sideItem(11));
  began({{7, onMore}});
  ended({{0, {1100, viewYOf(15)}}});  // beyond the right end: no recogniser sees string 15 again
  EXPECT_TRUE(zither->xian(15).lunzhiOn) << "a finger is still on the more button";
  ended({{7, onMore}});  // taken by the button: the string handlers do not see it
  ASSERT_TRUE(zither->isMoreMenuShow());
  harness->step(1.0f / 60);
  EXPECT_FALSE(zither->xian(15).lunzhiOn);
  EXPECT_FALSE(zither->xian(15).touched);
  ASSERT_EQ(callsOf(Kind::StopEffect).size(), 1u);
  EXPECT_EQ(callsOf(Kind::StopEffect)[0].id, loops()[0].id);
}
