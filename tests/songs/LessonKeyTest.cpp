// A lesson plays in key 1 and gives the player's key back however it ends (run out, last mark
// plucked, stop button, record toggle, cancel in the song list), and while another scene covers it.
#include <gtest/gtest.h>

#include <functional>

#include "SongFixture.h"
#include "app/StoredSettings.h"
#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/UserDefault.h"
#include "songs/SongScene_iPhone.h"

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kKeyG = 2;
// String 17 is tuned F#5 in key D; in key G it sounds G5, a semitone above that sample.
constexpr int kTestXian = 17;
constexpr float kSemitoneUp = 1.05946f;

class LessonKeyTest : public LessonSceneTest {
 protected:
  // The player chooses key G on the settings page, then a lesson of two notes (string 5 at once,
  // string 10 five seconds later) from the song list; both pages cover the instrument.
  void chooseKeyGThenStartLesson(int mode) {
    biandiao = kKeyG;
    isBianD = true;
    storeSettings();
    ASSERT_TRUE(
        writeFixtureDatabase(fixture.database(), {{1, 1, "", "", ""}}, {{1, 1, 13, 0, 60}, {2, 1, 25, 40, 60}}));
    SongScene_iPhone::LoadDataFromDatabase(1);
    teachingMode = mode;
    teaching = true;
    coverAndReturn();
    ASSERT_EQ(biandiao, 1) << "the lesson plays in key 1";
    harness->advance(1.0f + kFrame);  // the first group is shown
  }

  void tapNode(engine::Node* node) {
    ASSERT_NE(node, nullptr);
    const engine::Vec2 at = node->getParent()->convertToWorldSpace(node->getPosition());
    harness->tap(at.x, 640 - at.y, 5);
    harness->step(kFrame);
  }
  engine::Node* sideMenuItem(int tag) const {
    return board()->getChildByTag(ZitherScene_iPhone::kSideMenuTag)->getChildByTag(tag);
  }

  // Key G is back: string 17 is labelled and sounds G5, and the stored key still says G.
  void expectKeyG() {
    EXPECT_FALSE(teaching);
    EXPECT_EQ(biandiao, kKeyG);
    EXPECT_EQ(zither->yinjie(kTestXian), "one+_ipad.png");
    EXPECT_EQ(zither->yinjie(kXianCount + kTestXian), "one#+_ipad.png");
    zither->scrollXianIntoView(kTestXian);
    audio()->clearCallRecord();
    pluck(kTestXian);
    ASSERT_EQ(plays().size(), 1u);
    EXPECT_EQ(plays()[0].file, soundFiles[kTestXian]);
    EXPECT_FLOAT_EQ(plays()[0].pitch, kSemitoneUp) << "G5, not the F#5 of key D";
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey(kStoredKeyName, 0), kKeyG);
  }
};

TEST_F(LessonKeyTest, EveryWayALessonEndsGivesBackThePlayersKey) {
  struct Ending {
    const char* how;
    int mode;
    std::function<void()> end;
  };
  const Ending endings[] = {
      {"a demonstration runs out", 0, [this] { harness->advance(5.5f); }},
      {"the last mark of a practice is plucked", 1,
       [this] {
         pluck(5);
         pluck(10);
       }},
      {"the stop button", 0,
       [this] {
         auto* stop = zither->getChildByTag(ZitherScene_iPhone::kStopTeachingTag);
         engine::Node* item = stop->getChildren().front();
         const engine::Vec2 at = item->getParent()->convertToWorldSpace(item->getPosition());
         harness->tap(at.x, 640 - at.y + 20, 5);  // it hangs from the top centre
         harness->step(kFrame);
       }},
      {"the record toggle", 1,
       [this] {
         tapNode(sideMenuItem(ZitherScene_iPhone::kRecordToggleTag));
         ASSERT_TRUE(zither->isRecording);
         tapNode(sideMenuItem(ZitherScene_iPhone::kRecordToggleTag));
       }},
      {"cancel in the song list", 0,
       [this] {
         teaching = false;
         coverAndReturn();
       }},
  };
  for (const Ending& e : endings) {
    SCOPED_TRACE(e.how);
    chooseKeyGThenStartLesson(e.mode);
    ASSERT_TRUE(teaching);
    e.end();
    expectKeyG();
  }
}

TEST_F(LessonKeyTest, ACoveredLessonShowsThePlayersKeyAndTakesKeyOneAgainOnTheReturn) {
  chooseKeyGThenStartLesson(1);
  engine::Director::getInstance()->pushScene(engine::Scene::create());
  harness->step(0);
  EXPECT_EQ(biandiao, kKeyG) << "what the settings page shows and stores meanwhile";
  storeSettings();  // another choice made there, say the timbre
  engine::Director::getInstance()->popScene();
  harness->step(0);
  EXPECT_TRUE(teaching);
  EXPECT_EQ(biandiao, 1);
  EXPECT_EQ(zither->yinjie(kTestXian), "three+_ipad.png") << "key D's label of string 17";
  zither->interruptEndTeach();
  expectKeyG();
}

}  // namespace
