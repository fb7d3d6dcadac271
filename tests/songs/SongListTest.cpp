// The song list scene on the headless harness: rows and their cap, dragging (also from a row) and
// its limits, the mode dialog, one pop for any number of leaves, cancel, picking a mode, and the line
// saying a damaged library could not be read.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "Base64.h"
#include "SongFixture.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "songs/SongBook.h"
#include "songs/SongScene_iPhone.h"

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
    showList();
  }
  void showList() {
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
  auto* title =
      dynamic_cast<engine::Label*>(list->alertLayer->choiceBackground->getChildByTag(RotateLayer::kChoiceTitleTag));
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
  EXPECT_EQ(
      dynamic_cast<engine::Label*>(list->alertLayer->choiceBackground->getChildByTag(RotateLayer::kChoiceTitleTag))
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
    EXPECT_EQ(teachingSongTitle, "曲3") << "the lesson's end names the song";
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

std::string fileBytes(const std::string& path) {
  std::stringstream bytes;
  bytes << std::ifstream(path, std::ios::binary).rdbuf();
  return bytes.str();
}

struct DamagedLibrary {
  const char* name;
  std::function<std::string(const std::string& healthy)> bytes;  // what stands in the shipped file
  const char* words;                                             // what SQLite (or the list) says
};

std::string flipped(std::string bytes, size_t at, unsigned char bit) {
  bytes[at] = static_cast<char>(bytes[at] ^ bit);
  return bytes;
}

// A library that cannot be read, whole or in part, in each way a file gets damaged: the list says so
// in a line of its own (with the reason) and the log names the file with SQLite's words.
TEST_F(SongListTest, AnUnreadableLibraryIsSaidInTheListAndTheLogNamesTheFile) {
  const DamagedLibrary cases[] = {
      {"RandomBytes",
       [](const std::string&) {
         std::mt19937 random(7);
         std::string bytes(8192, '\0');
         for (char& c : bytes) c = static_cast<char>(random());
         return bytes;
       },
       "file is not a database"},
      {"FlippedHeaderBit", [](const std::string& healthy) { return flipped(healthy, 3, 0x10); }, "not a database"},
      {"FlippedPageType", [](const std::string& healthy) { return flipped(healthy, 100, 0x01); }, "malformed"},
      {"TruncatedToOnePage", [](const std::string& healthy) { return healthy.substr(0, 4096); }, "malformed"},
      {"Empty", [](const std::string&) { return std::string(); }, "no such table: song"},
      {"Text", [](const std::string&) { return std::string("title,notes\n茉莉花,1 2 3\n"); }, "not a database"},
      {"NoSongTable",
       [this](const std::string&) {
         sqlite3* db = nullptr;
         sqlite3_open(fixture.database().c_str(), &db);
         sqlite3_exec(db, "DROP TABLE song", nullptr, nullptr, nullptr);
         sqlite3_close(db);
         return fileBytes(fixture.database());
       },
       "no such table: song"},
  };
  for (const DamagedLibrary& damage : cases) {
    SCOPED_TRACE(damage.name);
    writeSongs(20);
    const std::string bytes = damage.bytes(fileBytes(fixture.database()));
    std::ofstream(fixture.database(), std::ios::binary | std::ios::trunc) << bytes;
    harness->clearLog();
    showList();
    EXPECT_EQ(list->listMenu()->getChildrenCount(), 0u);
    EXPECT_NE(list->songLibraryError.find(damage.words), std::string::npos) << list->songLibraryError;
    auto* notice = dynamic_cast<engine::Label*>(list->getChildByTag(SongScene_iPhone::kLibraryNoticeTag));
    ASSERT_NE(notice, nullptr);
    EXPECT_NE(notice->getString().find("无法读取曲库 zither.sqlite"), std::string::npos) << notice->getString();
    EXPECT_NE(notice->getString().find(damage.words), std::string::npos) << notice->getString();
    EXPECT_LT(notice->getColor().g, 128) << "the notice must stand out on the light page";
    EXPECT_TRUE(harness->logContains("(the working copy of " + fixture.database() +
                                     ") could not be read: " + list->songLibraryError));
    list->back(nullptr);
    harness->step();
  }

  // A folder where the shipped file should be (and no other library on the search paths).
  std::remove(fixture.database().c_str());
  ASSERT_EQ(mkdir(fixture.database().c_str(), 0700), 0);
  harness.reset();
  harness = std::make_unique<engine::testing::Harness>(fixture.path());
  base = engine::Scene::create();
  harness->runScene(base);
  showList();
  EXPECT_NE(list->songLibraryError.find("zither.sqlite is not among the resources"), std::string::npos)
      << list->songLibraryError;
  EXPECT_NE(list->getChildByTag(SongScene_iPhone::kLibraryNoticeTag), nullptr);
  rmdir(fixture.database().c_str());
}

TEST_F(SongListTest, TheMouseWheelScrollsTheListWithinItsEndsButNotUnderTheDialog) {
  openList(20);  // limit 880
  const float before = list->listMenu()->getPositionY();
  auto wheel = [&](float notches) {
    engine::Director::getInstance()->getEventDispatcher()->dispatchMouseScroll(notches);
    harness->step();
  };
  wheel(-1);  // down the list
  EXPECT_FLOAT_EQ(list->scrollOffset, SongScene_iPhone::kWheelNotch);
  EXPECT_FLOAT_EQ(list->listMenu()->getPositionY(), before + SongScene_iPhone::kWheelNotch);
  wheel(0.5f);  // a touchpad's fraction back up
  EXPECT_FLOAT_EQ(list->scrollOffset, SongScene_iPhone::kWheelNotch / 2);
  wheel(3);
  EXPECT_FLOAT_EQ(list->scrollOffset, 0) << "no further than the top";
  wheel(-100);
  EXPECT_FLOAT_EQ(list->scrollOffset, 880) << "no further than the last row";
  tapNode(row(19));
  ASSERT_TRUE(list->dialogOpen);
  wheel(1);
  EXPECT_FLOAT_EQ(list->scrollOffset, 880) << "the dialog holds the list";
}

TEST_F(SongListTest, RowsShowTheSongsOriginAndDifficultyBesideTheTitle) {
  // The shipped library (no fixture): 东方红, song 6, is a Shaanbei folk song of difficulty 12.1.
  showList();
  auto detail = [&](int i, int tag) {
    auto* label = dynamic_cast<engine::Label*>(row(i)->getChildByTag(tag));
    return label != nullptr ? label->getString() : std::string("(none)");
  };
  EXPECT_EQ(detail(5, SongScene_iPhone::kRowDetailsTag), "陕北民歌 · 难度 12");
  EXPECT_EQ(detail(1, SongScene_iPhone::kRowDetailsTag), "赞美诗 · 难度 4");
  EXPECT_EQ(detail(5, SongScene_iPhone::kRowBestTag), "(none)") << "no timed practice yet";
}

TEST_F(SongListTest, ALibraryWithoutOriginsListsItsSongsWithTheirDifficulty) {
  // One pressed note: 1.1.
  ASSERT_TRUE(writeFixtureDatabase(fixture.database(), {{1, 1, "", "", ""}}, {{1, 1, 6, 0, 60}}));
  showList();
  ASSERT_EQ(list->localSongs.size(), 1u);
  auto* label = dynamic_cast<engine::Label*>(row(0)->getChildByTag(SongScene_iPhone::kRowDetailsTag));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getString(), "难度 1");
}

TEST_F(SongListTest, AReadableLibraryShowsNoNotice) {
  openList(3);
  EXPECT_TRUE(list->songLibraryError.empty());
  EXPECT_EQ(list->getChildByTag(SongScene_iPhone::kLibraryNoticeTag), nullptr);
}

}  // namespace
