// Timed practice on the headless harness: plucks judged as they come and shown on their strings, the
// marks moving with the song's time at the chosen tempo, the verdict panel at the end, and the best
// score kept through a restart and shown in the song list.
#include <gtest/gtest.h>

#include <cmath>

#include <fstream>
#include <sstream>

#include "PhoneScreen.h"
#include "SongFixture.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/UserDefault.h"
#include "engine/WriteFaults.h"
#include "songs/BestResults.h"
#include "songs/LessonVerdictLayer.h"
#include "songs/SongScene_iPhone.h"

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kSong = 6;

class TimedPracticeTest : public LessonSceneTest {
 protected:
  void TearDown() override {
    lessonTempoPercent = 100;
    lessonMetronome = false;
  }

  // Song kSong at 60 a minute (a quarter is one second), chosen for timed practice at `tempo`.
  void startTimed(float tempo, const std::vector<std::pair<int, double>>& noteAndBeat) {
    ASSERT_TRUE(writeFixtureDatabase(fixture.database(), {{1, kSong, "", "", ""}}, notesAt(kSong, noteAndBeat, 60)));
    SongScene_iPhone::LoadDataFromDatabase(kSong);
    teachingSong = kSong;
    teachingSongTitle = "小调";
    lessonTempoPercent = static_cast<int>(std::lround(tempo * 100));
    teachingMode = kTeachingTimed;
    teaching = true;
    coverAndReturn();
    clock = 0;
  }
  // Frames until `seconds` of the lesson have passed (the frames' time: the null back end does not mix).
  void until(double seconds) {
    while (clock + kFrame <= seconds + 1e-9) {
      harness->step(kFrame);
      clock += kFrame;
    }
  }
  void pressAndPluck(int i) {
    const engine::Vec2 left(((xianGeometry[i].left + xianGeometry[i].bridge) / 2 + 44) * 2, viewYOf(i));
    harness->touchesBegan({{2, left}});
    pluck(i);
    harness->touchesEnded({{2, left}});
    clock += kFrame;
  }
  void pluckAt(int i) {
    pluck(i);
    clock += kFrame;
  }
  std::string judgementOn(int i) const {
    auto* label = dynamic_cast<engine::Label*>(board()->getChildByTag(ZitherScene_iPhone::kJudgementTagBase + i));
    return label != nullptr ? label->getString() : "";
  }
  std::vector<int> markedStrings() const {
    std::vector<int> out;
    for (engine::Node* child : board()->getChildren())
      if (child->getLocalZOrder() == ZitherScene_iPhone::kBiaojiZ) out.push_back(child->getTag());
    return out;
  }
  LessonVerdictLayer* verdict() const {
    return dynamic_cast<LessonVerdictLayer*>(zither->getChildByTag(ZitherScene_iPhone::kVerdictTag));
  }

  double clock = 0;
};

// Notes on strings 5, 6, 7 (note 18, pressed a semitone), 8 and 9 one second apart at full speed:
// played on time, late, open instead of pressed, on the wrong string, and not at all.
TEST_F(TimedPracticeTest, EachPluckIsJudgedOnItsStringAtEachTempoAndTheVerdictFollows) {
  for (float tempo : {0.5f, 0.75f, 1.0f}) {
    SCOPED_TRACE(tempo);
    engine::UserDefault::getInstance()->deleteValueForKey(bestResultKey(kSong, tempoPercentOf(tempo)));
    startTimed(tempo, {{13, 0}, {15, 8}, {18, 16}, {20, 24}, {22, 32}});
    // A slower tempo starts with a bar of clicks (4/4: the fixture has no bars).
    const double beat = 1.0 / tempo, lead = 2.0 + (tempo < 1 ? 4 * beat : 0);
    EXPECT_EQ(markedStrings(), std::vector<int>{5}) << "the first note is marked from the start";
    until(lead);
    pluckAt(5);
    EXPECT_EQ(judgementOn(5), "准");
    EXPECT_TRUE(markedStrings() == std::vector<int>{} || markedStrings() == std::vector<int>{6});
    until(lead + beat + 0.2 / tempo);
    EXPECT_EQ(markedStrings(), std::vector<int>{7}) << "the second note's time has passed: the third is marked";
    pluckAt(6);
    EXPECT_EQ(judgementOn(6), "晚");
    until(lead + 2 * beat);
    pluckAt(7);
    EXPECT_EQ(judgementOn(7), "要按");
    until(lead + 3 * beat);
    pluckAt(10);
    EXPECT_EQ(judgementOn(10), "错");
    // The judgements so far coloured on the strip's notes, the last note not yet.
    const NoteMark onStrip[] = {NoteMark::OnTime, NoteMark::Late, NoteMark::WrongString, NoteMark::WrongString,
                                NoteMark::None};
    ASSERT_NE(zither->lessonNoteMarks(), nullptr);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(zither->lessonNoteMarks()->noteMark(k), onStrip[k]) << k;
    until(lead + 4 * beat + 0.31 / tempo);
    EXPECT_EQ(judgementOn(9), "漏");
    const Judgement expected[] = {Judgement::OnTime, Judgement::Late, Judgement::Unpressed, Judgement::Wrong,
                                  Judgement::Missed};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(zither->timedJudgementOf(k), expected[k]) << k;
    EXPECT_EQ(zither->timedJudgementOf(5), Judgement::Pending);
    EXPECT_NEAR(zither->timedDueOf(4), lead + 4 * beat, 1e-6);

    until(lead + 4 * beat + 1.0);
    EXPECT_FALSE(teaching) << "the lesson ended";
    ASSERT_NE(verdict(), nullptr);
    const VerdictText& text = verdict()->text();
    EXPECT_EQ(text.heading, "《小调》跟奏 · 速度 " + std::to_string(tempoPercentOf(tempo)) + "%");
    EXPECT_EQ(text.score, "得分 30");  // one on time, one late of five
    EXPECT_EQ(text.stars, "☆☆☆");
    EXPECT_EQ(text.figures, "弹对 2/5　准时 1　早 0　晚 1　漏弹 1　错音 2");
    EXPECT_EQ(text.best, "首次成绩，已记下");
    EXPECT_EQ(bestResult(kSong, tempoPercentOf(tempo)), 30);
    EXPECT_TRUE(harness->logContains("timed practice verdict: score 30, 0 stars, right 2 of 5"));

    // The panel takes the strings' touches until its button closes it.
    audio()->clearCallRecord();
    pluck(5);
    EXPECT_TRUE(plays().empty());
    verdict()->close();
    harness->step(kFrame);
    EXPECT_EQ(verdict(), nullptr);
    pluck(5);
    EXPECT_EQ(plays().size(), 1u);
  }
}

TEST_F(TimedPracticeTest, APressedNotePlayedPressedIsRightAndAChordTakesAnyOrder) {
  startTimed(1.0f, {{16, 0}, {13, 8}, {25, 8}});
  until(2.0);
  pressAndPluck(6);
  EXPECT_EQ(judgementOn(6), "准");
  EXPECT_NEAR(plays().back().pitch, 1.05946f, 1e-4) << "the press sounds the note";
  until(3.0);
  pluckAt(10);
  pluckAt(5);
  EXPECT_EQ(judgementOn(10), "准");
  EXPECT_EQ(judgementOn(5), "准");
  until(4.0);
  ASSERT_NE(verdict(), nullptr);
  EXPECT_EQ(verdict()->text().stars, "★★★");
}

TEST_F(TimedPracticeTest, TheBestScoreSurvivesARestartAndShowsInTheSongList) {
  const double lead = 2.0 + 4 * 2.0;  // at 50 % a bar of clicks (4/4, two seconds a beat) comes first
  startTimed(0.5f, {{13, 0}, {15, 8}});
  until(lead);
  pluckAt(5);
  until(lead + 2.0);
  pluckAt(6);
  until(lead + 4.0);
  ASSERT_NE(verdict(), nullptr);
  EXPECT_EQ(bestResult(kSong, 50), 100);
  // A worse score later keeps the best.
  verdict()->close();
  startTimed(0.5f, {{13, 0}, {15, 8}});
  until(lead + 4.0);
  ASSERT_NE(verdict(), nullptr);
  EXPECT_EQ(verdict()->text().best, "最佳 100 分");
  EXPECT_EQ(bestResult(kSong, 50), 100);

  // Restart: the settings file carried over into a fresh run.
  std::stringstream saved;
  saved << std::ifstream(harness->writablePath() + "UserDefault.xml").rdbuf();
  ASSERT_FALSE(saved.str().empty());
  boot();
  std::ofstream(harness->writablePath() + "UserDefault.xml") << saved.str();
  EXPECT_EQ(bestResult(kSong, 50), 100);
  EXPECT_EQ(bestResult(kSong, 100), -1);
  harness->runScene(engine::Scene::create());
  engine::Scene* scene = SongScene_iPhone::scene();
  engine::Director::getInstance()->pushScene(scene);
  harness->step(0);
  SongScene_iPhone* list = nullptr;
  for (engine::Node* child : scene->getChildren()) list = dynamic_cast<SongScene_iPhone*>(child);
  ASSERT_NE(list, nullptr);
  engine::Node* row = list->listMenu()->getChildByTag(0);
  auto* best = dynamic_cast<engine::Label*>(row->getChildByTag(SongScene_iPhone::kRowBestTag));
  ASSERT_NE(best, nullptr);
  EXPECT_EQ(best->getString(), "最佳 50% ★★★ 100");
}

TEST_F(TimedPracticeTest, TheBoardMovesOnlyForMarksOffTheWindow) {
  startTimed(1.0f, {{13, 0}, {15, 8}, {49, 16}});  // strings 5, 6, then 20
  const float first = board()->getPositionY();
  until(2.0);
  pluckAt(5);
  until(2.1);
  ASSERT_EQ(markedStrings(), std::vector<int>{6});
  EXPECT_FLOAT_EQ(board()->getPositionY(), first) << "string 6 is in view: the board stays";
  until(3.0);
  pluckAt(6);
  until(3.1);
  ASSERT_EQ(markedStrings(), std::vector<int>{20});
  EXPECT_NE(board()->getPositionY(), first);
  const float y = 640.0f - viewYOf(20);
  EXPECT_GT(y, 0);
  EXPECT_LT(y, 640);
}

TEST_F(TimedPracticeTest, ABestThatCannotBeSavedSaysSo) {
  startTimed(1.0f, {{13, 0}});
  until(2.0);
  pluckAt(5);
  engine::injectWriteFault("UserDefault.xml", engine::WriteFault::DiskFull);
  until(3.0);
  engine::clearWriteFaults();
  ASSERT_NE(verdict(), nullptr);
  EXPECT_EQ(verdict()->text().best, "成绩无法保存（磁盘已满），仅本次有效");
  EXPECT_EQ(bestResult(kSong, 100), 100) << "kept for this run";
}

TEST_F(TimedPracticeTest, TheVerdictFollowsTheWindowAndItsButtonTakesAFinger) {
  const StretchAfterwards restore;
  startTimed(1.0f, {{13, 0}});
  until(3.0);
  ASSERT_NE(verdict(), nullptr);
  EXPECT_TRUE(zither->isShowingVerdict());
  usePhoneScreen(kPhoneScreens[4]);
  harness->step();
  const engine::Size win = engine::Director::getInstance()->getWinSize();
  ASSERT_GT(win.width, 1136);
  engine::Node* panel = verdict()->getChildByTag(LessonVerdictLayer::kPanelTag);
  EXPECT_FLOAT_EQ(panel->getPositionX(), win.width / 2);
  EXPECT_FLOAT_EQ(verdict()->getContentSize().width, win.width);
  // Its button, where a finger finds it, closes it.
  engine::Node* ok = nullptr;
  for (engine::Node* child : panel->getChildren())
    if (child->getChildByTag(LessonVerdictLayer::kOkButtonTag) != nullptr)
      ok = child->getChildByTag(LessonVerdictLayer::kOkButtonTag);
  ASSERT_NE(ok, nullptr);
  const engine::Vec2 at = ok->getParent()->convertToWorldSpace(ok->getPosition());
  harness->tap(at.x, win.height - at.y, 6);
  harness->step();
  EXPECT_FALSE(zither->isShowingVerdict());
}

TEST_F(TimedPracticeTest, TheStopButtonEndsItWithoutAVerdict) {
  startTimed(1.0f, {{13, 0}, {15, 8}});
  until(2.0);
  pluckAt(5);
  zither->interruptEndTeach();
  harness->step(kFrame);
  EXPECT_FALSE(teaching);
  harness->advance(3.0f);
  EXPECT_EQ(verdict(), nullptr);
  EXPECT_EQ(bestResult(kSong, 100), -1);
  EXPECT_TRUE(markedStrings().empty());
}

}  // namespace
