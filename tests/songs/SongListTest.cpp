// The song list scene on the headless harness: rows and their cap, dragging (also from a row) and
// its limits, the mode dialog, one pop for any number of leaves, cancel, and picking a mode.
#include <gtest/gtest.h>

#include "Base64.h"
#include "SongBook.h"
#include "SongFixture.h"
#include "SongScene_iPhone.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"

namespace {

class SongListTest : public SongHarnessTest {
 protected:
  void SetUp() override {
    SongHarnessTest::SetUp();
    base = engine::Scene::create();
    harness->runScene(base);
  }

  void writeSongs(int count) {
    std::vector<FixtureSong> songs;
    std::vector<FixtureNote> notes;
    titles.clear();
    for (int i = 1; i <= count; ++i) titles.push_back(songdb::base64Encode("曲" + std::to_string(i)));
    for (int i = 1; i <= count; ++i) {
      songs.push_back({i, 100 + i, titles[static_cast<size_t>(i - 1)].c_str(), "", ""});
      notes.push_back({i, 100 + i, i % 50 + 1, 0, 60});
    }
    ASSERT_TRUE(writeFixtureDatabase(fixture.database(), songs, notes));
  }

  // Pushes a new song list over the base scene and shows it.
  void openList(int songs = 5) {
    writeSongs(songs);
    engine::Scene* scene = SongScene_iPhone::scene();
    for (engine::Node* child : scene->getChildren()) list = dynamic_cast<SongScene_iPhone*>(child);
    ASSERT_NE(list, nullptr);
    engine::Director::getInstance()->pushScene(scene);
    harness->step(0, 1);
    ASSERT_EQ(engine::Director::getInstance()->getRunningScene(), scene);
  }

  engine::Node* row(int i) const { return list->listMenu()->getChildByTag(i); }
  // View point (y down) of a node's centre.
  static engine::Vec2 viewPointOf(const engine::Node* node) {
    const engine::Vec2 world = node->getParent()->convertToWorldSpace(node->getPosition());
    return {world.x, 640 - world.y};
  }
  // A finger put down at view point `from` and moved `up` design units up the screen in `steps` moves.
  void drag(engine::Vec2 from, float up, int steps = 5) {
    harness->touchesBegan({{3, from}});
    for (int k = 1; k <= steps; ++k) harness->touchesMoved({{3, {from.x, from.y - up * k / steps}}});
    harness->touchesEnded({{3, {from.x, from.y - up}}});
    harness->step();
  }
  void tapNode(const engine::Node* node) {
    const engine::Vec2 p = viewPointOf(node);
    harness->tap(p.x, p.y, 4);
    harness->step();
  }
  size_t stackSize() const { return engine::Director::getInstance()->getSceneStackSize(); }

  std::vector<std::string> titles;
  engine::Scene* base = nullptr;
  SongScene_iPhone* list = nullptr;
};

TEST_F(SongListTest, ShowsOneRowPerSongUpToOneHundredEleven) {
  for (int songs : {5, 140}) {
    SCOPED_TRACE(songs);
    openList(songs);
    const size_t rows = static_cast<size_t>(std::min(songs, 111));
    EXPECT_EQ(list->listMenu()->getChildrenCount(), rows);
    EXPECT_EQ(list->lastRowY, static_cast<int>(640 - 180 - 60 * (rows - 1)));
    EXPECT_EQ(list->alertLayer, nullptr) << "the waiting layer is gone once the rows are shown";
    EXPECT_FLOAT_EQ(row(1)->getPositionY(), 640 - 240);
    EXPECT_FLOAT_EQ(row(1)->getScale(), 1.5f);
    auto* title = dynamic_cast<engine::Label*>(row(1)->getChildren().back());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), "曲2");
    list->back(nullptr);
    harness->step();
  }
}

TEST_F(SongListTest, ADragFromARowScrollsTheListAndOpensNothing) {
  openList(20);
  const float before = list->listMenu()->getPositionY();
  const float titleBefore = list->getChildByTag(SongScene_iPhone::kTitleBarTag)->getPositionY();
  drag(viewPointOf(row(2)), 40);  // the list follows the finger up
  EXPECT_FLOAT_EQ(list->listMenu()->getPositionY(), before + 40);
  EXPECT_FLOAT_EQ(list->getChildByTag(SongScene_iPhone::kTitleBarTag)->getPositionY(), titleBefore + 40);
  EXPECT_FLOAT_EQ(list->scrollOffset, 40);
  EXPECT_FALSE(list->dialogOpen);
  EXPECT_EQ(list->alertLayer, nullptr);
  EXPECT_TRUE(harness->logContains("***onTouchMoved..."));
}

TEST_F(SongListTest, DragsStopAtTheLimitsAndOnlyMovesBackAreTaken) {
  openList(20);  // lowest row at 640 - 180 - 60 x 19: limit 200 - lastRowY = 880
  const float limit = 200.0f - static_cast<float>(list->lastRowY);
  ASSERT_FLOAT_EQ(limit, 880);
  const engine::Vec2 p(100, 300);
  drag(p, -30, 1);  // one move down from 0 (inside the range) carries the offset below 0
  EXPECT_FLOAT_EQ(list->scrollOffset, -30);
  drag(p, -30, 1);  // further down: refused
  EXPECT_FLOAT_EQ(list->scrollOffset, -30);
  drag(p, 1000, 20);  // back up in 50-unit moves: the move from 870 carries it past the limit
  EXPECT_FLOAT_EQ(list->scrollOffset, 920);
  drag(p, 50, 1);
  EXPECT_FLOAT_EQ(list->scrollOffset, 920) << "no further up past the limit";
  drag(p, -50, 1);
  EXPECT_FLOAT_EQ(list->scrollOffset, 870);
}

TEST_F(SongListTest, TheDialogBlocksDragAndBackThenCancelLetsAnotherRowBePicked) {
  openList(20);
  teaching = true;
  tapNode(row(1));
  ASSERT_TRUE(list->dialogOpen);
  ASSERT_NE(list->alertLayer, nullptr);
  EXPECT_EQ(list->alertLayer->getTag(), 1);
  // The dialog names the song of the row it covers, under its heading and above its buttons.
  auto* title = dynamic_cast<engine::Label*>(
      list->alertLayer->choiceBackground->getChildByTag(RotateLayer::kChoiceTitleTag));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->getString(), "《曲2》");
  const engine::Node* choiceMenu = list->alertLayer->choiceBackground->getChildren().back();
  for (const engine::Node* button : choiceMenu->getChildren())
    EXPECT_GT(title->getPositionY() - title->getContentSize().height / 2,
              button->getPositionY() + button->getContentSize().height / 2);
  EXPECT_FALSE(list->listMenu()->isEnabled());
  drag({100, 300}, 40);
  EXPECT_FLOAT_EQ(list->scrollOffset, 0);
  harness->keyReleased(engine::KeyCode::BACK);
  list->back(nullptr);
  harness->step();
  EXPECT_EQ(stackSize(), 2u) << "back does nothing while the dialog shows";

  list->catchButtonTag(3);
  harness->step();
  EXPECT_FALSE(list->dialogOpen);
  EXPECT_EQ(list->alertLayer, nullptr);
  EXPECT_TRUE(list->listMenu()->isEnabled());
  EXPECT_FALSE(teaching) << "cancel ends the lesson that ran under the list";
  drag({100, 300}, 40);
  EXPECT_FLOAT_EQ(list->scrollOffset, 40);
  tapNode(row(3));
  ASSERT_TRUE(list->dialogOpen);
  EXPECT_EQ(list->alertLayer->getTag(), 3);
  EXPECT_EQ(dynamic_cast<engine::Label*>(list->alertLayer->choiceBackground->getChildByTag(RotateLayer::kChoiceTitleTag))
                ->getString(),
            "《曲4》");
}

TEST_F(SongListTest, ChoosingAModeLoadsTheRowsNotesSetsTheFlagsAndPopsOnce) {
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    openList();
    teaching = false;
    tapNode(row(2));
    list->catchButtonTag(mode);
    list->back(nullptr);
    harness->keyReleased(engine::KeyCode::BACK);
    list->catchButtonTag(mode);
    harness->step();
    EXPECT_EQ(stackSize(), 1u) << "one pop for every leave in the frame";
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), base);
    EXPECT_TRUE(teaching);
    EXPECT_EQ(teachingMode, mode - 1);
    ASSERT_EQ(songNotes->size(), 1u);
    EXPECT_EQ(songNotes->atAs<SongBook>(0)->song, 103);
    EXPECT_EQ(songTitle, "曲3") << "the lesson's end names the song";
  }
}

TEST_F(SongListTest, BackButtonAndBackKeyTwiceInOneFramePopOnce) {
  openList();
  teaching = true;
  list->back(nullptr);
  harness->keyReleased(engine::KeyCode::BACK);
  harness->step();
  EXPECT_EQ(stackSize(), 1u);
  EXPECT_TRUE(teaching) << "back leaves the lesson flag as it was";
  openList();
  harness->keyReleased(engine::KeyCode::BACK);
  harness->keyReleased(engine::KeyCode::BACK);
  harness->step();
  EXPECT_EQ(stackSize(), 1u);
}

}  // namespace
